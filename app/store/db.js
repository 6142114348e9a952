// The database connection, the single-store helper dbTx and the one
// multi-store commit helper. A write is reported only once committed.
import { DB_NAME, DB_VERSION, upgradeSchema } from './db-schema.js';
import { state } from './state.js';
import { invalidateCache } from './cache.js';
import { emit, EVENTS } from '../lib/events.js';
import { fallbackStore } from './db-fallback.js';
import { withDerived, withMirrors } from './db-derived.js';
import { watchMarks, withMarks } from './db-marks.js';
import { isQuotaError, storageFullError, takeDbFault, watchTx, zavDbFault, isStorageFull } from './db-full.js';

const FALLBACK_TOAST =
  'CRITICAL: IndexedDB unavailable. System fell back to LocalStorage (~5MB only). ' +
  'HEAVY DATA WILL BE LOST. Switch to Chrome/Edge and restore your last backup.';
let fallbackAnnounced = false;

function announceFallback() {
  if (fallbackAnnounced) return;
  fallbackAnnounced = true;
  try {
    if (!emit(EVENTS.notice, FALLBACK_TOAST, 'danger', 15000)) throw new Error('no toast');
  } catch {
    if (typeof globalThis.alert === 'function') globalThis.alert('CRITICAL: IndexedDB unavailable. Data loss risk.');
  }
}

function enterFallback() {
  state.db = null;
  state.storageMode = 'localstorage';
  emit(EVENTS.storageMode);
  announceFallback();
  return null;
}

/** True while the page runs on local storage instead of IndexedDB. */
export function isFallbackMode() {
  return state.storageMode === 'localstorage';
}

/**
 * Opens (and upgrades) the database. Resolves with the connection, or null
 * after falling back to local storage; never rejects.
 */
export function initDB() {
  const idb = globalThis.indexedDB;
  if (!idb) return Promise.resolve(enterFallback());
  return new Promise((resolve) => {
    let request;
    try {
      request = idb.open(DB_NAME, DB_VERSION);
    } catch (err) {
      console.error('Database open failed:', err);
      resolve(enterFallback());
      return;
    }
    request.onupgradeneeded = (e) =>
      upgradeSchema(request.result, request.transaction, e.oldVersion, (p) => emit(EVENTS.storeUpgrade, p));
    request.onsuccess = () => {
      state.db = request.result;
      state.storageMode = 'indexeddb';
      emit(EVENTS.storageMode);
      resolve(state.db);
    };
    request.onerror = () => {
      console.error('Database open failed:', request.error);
      resolve(enterFallback());
    };
    request.onblocked = () => console.warn('Database upgrade waits for another open tab to close.');
  });
}

/** One IndexedDB request as a promise (a promise is passed through). */
export function zavIdbReq(request) {
  if (request && typeof request.then === 'function') return request;
  return new Promise((resolve, reject) => {
    request.addEventListener('success', () => resolve(request.result));
    request.addEventListener('error', () => reject(request.error));
  });
}

/** Settles when the transaction commits; rejects on its error or abort. */
function committed(tx) {
  return new Promise((resolve, reject) => {
    tx.addEventListener('complete', () => resolve());
    tx.addEventListener('error', (e) => {
      // A request cut short by the abort: the abort event tells why.
      if (!tx.error && e.target?.error?.name === 'AbortError') return;
      reject(tx.error || new Error('Database write failed'));
    });
    tx.addEventListener('abort', () => reject(tx.error || new Error('Transaction aborted')));
  });
}

function abortQuietly(tx) {
  try {
    tx.abort();
  } catch {
    /* already finished */
  }
}

const isThenable = (v) => v !== null && typeof v === 'object' && typeof v.then === 'function';
const isRequest = (v) => v !== null && typeof v === 'object' && 'readyState' in v && 'onsuccess' in v;

// Before any write: stale caches go, live recovery and publishing hear of it.
// The caches that follow a store stay; its commit patches them (the local
// fallback keeps no record of what it wrote, so there they go too).
function beforeWrite(storeNames) {
  const patched = !isFallbackMode();
  for (const name of storeNames) invalidateCache(name, { patched });
  emit(EVENTS.storeWritten, storeNames);
}

// Readers that ran between the first drop and the commit may hold old data.
function afterWrite(storeNames) {
  const patched = !isFallbackMode();
  for (const name of storeNames) invalidateCache(name, { patched });
}

const writeEnded = (storeNames) => emit(EVENTS.storeWriteEnded, storeNames);

// A transaction whose stores keep their derived data on write; its abort()
// counts as the caller's, not as the platform losing it.
function deriving(tx, watch, marks) {
  return new Proxy(tx, {
    get(target, prop) {
      if (prop === 'objectStore')
        return (name) => withMarks(name, withDerived(name, target.objectStore(name), target, watch.fail), marks);
      if (prop === 'abort') return () => watch.abort();
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}

function fallbackTx(storeName, fn) {
  return new Promise((resolve) => resolve(fn(withDerived(storeName, fallbackStore(storeName)))));
}

/**
 * Runs `fn(store)` in a fresh transaction on one store. A promise from `fn`
 * settles the call; a request gives its result; any other value is given
 * once the transaction completes. A "readwrite" call resolves only after
 * the commit, and rejects when the transaction aborts.
 * @param {string} storeName
 * @param {'readonly'|'readwrite'} mode
 * @param {(store: IDBObjectStore) => any} fn
 */
export function dbTx(storeName, mode, fn) {
  if (mode !== 'readwrite') return runTx(storeName, mode, fn);
  beforeWrite([storeName]);
  const run = runTx(storeName, mode, fn);
  const ended = () => writeEnded([storeName]);
  run.then(ended, ended);
  return run;
}

function runTx(storeName, mode, fn) {
  const writing = mode === 'readwrite';
  if (isFallbackMode()) {
    const run = fallbackTx(storeName, fn);
    return writing ? run.finally(() => afterWrite([storeName])) : run;
  }
  if (!state.db) return Promise.reject(new Error('Database is not open'));
  return new Promise((resolve, reject) => {
    let tx;
    let out;
    try {
      tx = state.db.transaction(writing ? withMirrors([storeName], state.db) : storeName, mode);
    } catch (err) {
      reject(err);
      return;
    }
    // Registered first: the marks are out before the caller hears of the commit.
    const marks = writing ? watchMarks(tx) : null;
    const watch = writing ? watchTx(tx) : null;
    const done = writing
      ? committed(tx).catch((err) => {
          throw watch.failure(err);
        })
      : committed(tx);
    if (writing)
      done.then(
        () => afterWrite([storeName]),
        () => {},
      );
    else done.catch(() => {});
    try {
      const store = tx.objectStore(storeName);
      out = fn(writing ? withMarks(storeName, withDerived(storeName, store, tx, watch.fail), marks) : store);
    } catch (err) {
      if (watch) watch.abort();
      else abortQuietly(tx);
      reject(err);
      return;
    }
    if (isThenable(out) || isRequest(out)) {
      const value = isThenable(out) ? out : zavIdbReq(out);
      // A failed request is judged once the transaction has ended: WebKit's abort at its limit carries no error.
      const failed = (err) => {
        watch.saw(err);
        done.then(
          () => reject(err),
          () => reject(watch.failure(err)),
        );
      };
      if (writing) Promise.all([value, done]).then(([v]) => resolve(v), failed);
      else value.then(resolve, reject);
    } else {
      done.then(() => resolve(out), reject);
    }
  });
}

// Fallback stand-in for a multi-store transaction: each call is its own dbTx.
function fallbackMultiTx(storeNames) {
  const wrap = (name) => {
    const call =
      (method, mode) =>
      (...args) =>
        dbTx(name, mode, (s) => s[method](...args));
    return {
      name,
      getAll: call('getAll', 'readonly'),
      get: call('get', 'readonly'),
      count: call('count', 'readonly'),
      add: call('add', 'readwrite'),
      put: call('put', 'readwrite'),
      delete: call('delete', 'readwrite'),
      clear: call('clear', 'readwrite'),
    };
  };
  return {
    objectStoreNames: [...storeNames],
    mode: 'readwrite',
    objectStore: (name) => {
      if (!storeNames.includes(name)) throw new Error(`store ${name} is not part of this commit`);
      return wrap(name);
    },
    abort() {},
  };
}

/**
 * The multi-store commit: one "readwrite" transaction over `storeNames`;
 * `work(tx)` does every read and write through zavIdbReq on it. A throw
 * aborts and rethrows; success is reported only after "complete".
 * Caches are dropped before and again after the commit.
 * @template T
 * @param {string[]} storeNames
 * @param {(tx: IDBTransaction) => Promise<T>} work
 * @param {{label?: string}} [options]
 * @returns {Promise<T>}
 */
export async function zavCommit(storeNames, work, { label } = {}) {
  const names = [...storeNames];
  beforeWrite(names);
  try {
    if (isFallbackMode()) {
      try {
        return await work(fallbackMultiTx(names));
      } catch (err) {
        throw isQuotaError(err) ? storageFullError(err) : err;
      }
    }
    if (!state.db) throw new Error('Database is not open');
    const tx = state.db.transaction(withMirrors(names, state.db), 'readwrite');
    const marks = watchMarks(tx);
    const watch = watchTx(tx);
    const done = committed(tx);
    done.catch(() => {});
    let result;
    try {
      const running = work(deriving(tx, watch, marks));
      // The fault hook: the transaction goes as WebKit's does at its limit.
      if (takeDbFault() === 'full') {
        try {
          tx.abort();
        } catch {
          /* finished */
        }
      }
      result = await running;
    } catch (err) {
      watch.saw(err);
      watch.abort();
      await done.catch(() => {});
      const failure = watch.failure(err);
      if (label) console.warn(`[ZAV] ${label} rolled back:`, failure);
      throw failure;
    }
    try {
      await done;
    } catch (err) {
      throw watch.failure(err);
    }
    return result;
  } finally {
    afterWrite(names);
    writeEnded(names);
  }
}

export { isStorageFull, zavDbFault };
