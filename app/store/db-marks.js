// Which keys a write changed, told once its transaction has committed.
// Every write goes through dbTx or zavCommit, whose stores come wrapped
// here; live recovery keeps the folder in step from these notices. The
// notice is sent from the transaction's "complete" event, before the
// caller hears that the write is done, and never for an aborted write.
import { emit, EVENTS } from '../lib/events.js';
import { zavCacheFollows, zavCachePatch, zavCacheWantsOld } from './cache.js';

/** Records one commit may write to a store whose cache follows it; past that the cache is read afresh. */
export const KEPT_CHANGES = 5000;

/**
 * @typedef {object} StoreMarks
 * @property {string} store
 * @property {boolean} all the store was cleared
 * @property {any[]} keys keys put, added or deleted
 * @property {{lower: any, upper: any}[]} ranges deleted key ranges (a bound may be undefined)
 */

/** The collector of one read-write transaction; it sends its marks on commit. */
export function watchMarks(tx) {
  const byStore = new Map();
  const changed = new Map(); // store -> the changes kept for the caches that follow it
  const entry = (store) => {
    if (!byStore.has(store)) byStore.set(store, { store, all: false, keys: [], ranges: [] });
    return byStore.get(store);
  };
  const changes = (store) => {
    if (!zavCacheFollows(store)) return null;
    if (!changed.has(store))
      changed.set(store, { store, all: false, ranges: [], changes: new Map(), before: new Map() });
    return changed.get(store);
  };
  const keep = (store, key, record) => {
    const c = changes(store);
    if (!c || c.overflow) return;
    if (record === UNCOPIED) {
      Object.assign(c, { overflow: true, changes: null });
      return;
    }
    c.changes.set(key, record);
    if (c.changes.size > KEPT_CHANGES) Object.assign(c, { overflow: true, changes: null });
  };
  tx.addEventListener('complete', () => {
    // The caches first: the writer and every listener read the patched lists.
    if (changed.size) zavCachePatch([...changed.values()]);
    if (byStore.size) emit(EVENTS.storeCommitted, [...byStore.values()]);
  });
  return {
    key: (store, key) => entry(store).keys.push(key),
    /** A record written under `key`, as it was when the write was asked for (null: deleted). */
    record: (store, key, record) => keep(store, key, record),
    /** Whether the records a write to `store` overwrites are wanted (none past the overflow). */
    wantsOld: (store) => zavCacheWantsOld(store) && !changes(store)?.overflow,
    /** What `key` held before this commit first wrote it (null: nothing). */
    before: (store, key, record) => {
      const c = changes(store);
      if (c && !c.overflow && !c.before.has(key)) c.before.set(key, record);
    },
    range: (store, keyRange) => {
      entry(store).ranges.push({ lower: keyRange.lower, upper: keyRange.upper });
      const c = changes(store);
      if (!c || c.overflow) return;
      c.ranges.push(keyRange);
      for (const key of [...c.changes.keys()]) if (keyRange.includes(key)) c.changes.delete(key);
    },
    all: (store) => {
      entry(store).all = true;
      const c = changes(store);
      if (c) Object.assign(c, { all: true, ranges: [], changes: new Map(), before: new Map(), overflow: false });
    },
  };
}

const onSuccess = (request, fn) => {
  request?.addEventListener?.('success', () => fn(request));
  return request;
};

const WRAPPED = Symbol('marked cursor');

function markCursor(cursor, store, marks) {
  if (!cursor || typeof cursor.update !== 'function' || cursor[WRAPPED]) return;
  cursor[WRAPPED] = true;
  const { update, delete: remove } = cursor;
  // The cursor's value may already be changed by the caller: the record is read again.
  const source = cursor.source && 'objectStore' in cursor.source ? cursor.source.objectStore : cursor.source;
  const priorOf = (key) => (marks.wantsOld(store) ? readPrior(source, key) : null);
  cursor.update = (value) => {
    const key = cursor.primaryKey;
    const prior = priorOf(key);
    const request = update.call(cursor, value);
    const copy = copyFor(store, value);
    return onSuccess(request, () => {
      marks.key(store, key);
      if (copy) marks.record(store, key, copy);
      keepPrior(marks, store, key, prior);
    });
  };
  cursor.delete = () => {
    const key = cursor.primaryKey;
    const prior = priorOf(key);
    return onSuccess(remove.call(cursor), () => {
      marks.key(store, key);
      marks.record(store, key, null);
      keepPrior(marks, store, key, prior);
    });
  };
}

function withMarkedCursors(source, store, marks) {
  return new Proxy(source, {
    get(target, prop) {
      if (prop === 'openCursor') {
        return (...args) => onSuccess(target.openCursor(...args), (r) => markCursor(r.result, store, marks));
      }
      if (prop === 'index') return (name) => withMarkedCursors(target.index(name), store, marks);
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}

const UNCOPIED = Symbol('not copied');
const UNKNOWN = Symbol('not read');
// What a key written without a previous record held: nothing.
const NOTHING = { value: () => null };

// The record `key` holds, read in the writing transaction before the write
// is asked for: requests run in order, so the read sees the record it
// overwrites. A read that fails leaves it unknown, never the write.
function readPrior(store, key) {
  if (key === undefined) return NOTHING; // a new key from the store's generator
  let request;
  try {
    request = store.get(key);
  } catch {
    return { value: () => UNKNOWN };
  }
  request.addEventListener('error', (e) => {
    e.preventDefault();
    e.stopPropagation();
  });
  return {
    value: () => (request.readyState === 'done' && !request.error ? (request.result ?? null) : UNKNOWN),
  };
}

function keepPrior(marks, store, key, prior) {
  const value = prior?.value();
  if (prior && value !== UNKNOWN) marks.before(store, key, value);
}

// The key a put writes under: given, or read from the value by the store's key path.
function putKey(store, args) {
  if (args.length > 1 && args[1] !== undefined) return args[1];
  const path = store.keyPath;
  if (typeof path !== 'string' || path === '') return undefined;
  return path.split('.').reduce((v, part) => (v === null || v === undefined ? undefined : v[part]), args[0]);
}

// A copy of a written record for the caches that follow its store (null for
// any other store); one that cannot be copied has the cache read afresh.
function copyFor(store, value) {
  if (!zavCacheFollows(store)) return null;
  try {
    return structuredClone(value);
  } catch {
    return UNCOPIED;
  }
}

const isRange = (q) => typeof IDBKeyRange !== 'undefined' && q instanceof IDBKeyRange;

/** `store` as one whose successful writes are marked in `marks` (null: as it is). */
export function withMarks(storeName, store, marks) {
  if (!marks) return store;
  const cursors = withMarkedCursors(store, storeName, marks);
  return new Proxy(store, {
    get(target, prop) {
      if (prop === 'add' || prop === 'put') {
        return (...args) => {
          // An add that succeeds wrote a key that held nothing.
          const wants = marks.wantsOld(storeName);
          const prior = !wants ? null : prop === 'add' ? NOTHING : readPrior(target, putKey(target, args));
          const request = target[prop](...args);
          // Taken once the derived fields are in and before the caller may change the value.
          const copy = copyFor(storeName, args[0]);
          return onSuccess(request, (r) => {
            marks.key(storeName, r.result);
            if (copy)
              marks.record(storeName, r.result, copy === UNCOPIED ? copy : Object.assign(copy, { id: r.result }));
            keepPrior(marks, storeName, r.result, prior);
          });
        };
      }
      if (prop === 'delete') {
        return (query) => {
          const prior = !isRange(query) && marks.wantsOld(storeName) ? readPrior(target, query) : null;
          return onSuccess(target.delete(query), () => {
            if (isRange(query)) marks.range(storeName, query);
            else {
              marks.key(storeName, query);
              marks.record(storeName, query, null);
              keepPrior(marks, storeName, query, prior);
            }
          });
        };
      }
      if (prop === 'clear') return () => onSuccess(target.clear(), () => marks.all(storeName));
      if (prop === 'openCursor' || prop === 'index') return cursors[prop];
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}
