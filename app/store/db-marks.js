// Which keys a write changed, told once its transaction has committed.
// Every write goes through dbTx or zavCommit, whose stores come wrapped
// here; live recovery keeps the folder in step from these notices. The
// notice is sent from the transaction's "complete" event, before the
// caller hears that the write is done, and never for an aborted write.
import { emit, EVENTS } from '../lib/events.js';
import { zavCacheFollows, zavCachePatch } from './cache.js';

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
    if (!changed.has(store)) changed.set(store, { store, all: false, ranges: [], changes: new Map() });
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
      if (c) Object.assign(c, { all: true, ranges: [], changes: new Map(), overflow: false });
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
  cursor.update = (value) => {
    const key = cursor.primaryKey;
    const request = update.call(cursor, value);
    const copy = copyFor(store, value);
    return onSuccess(request, () => {
      marks.key(store, key);
      if (copy) marks.record(store, key, copy);
    });
  };
  cursor.delete = () => {
    const key = cursor.primaryKey;
    return onSuccess(remove.call(cursor), () => {
      marks.key(store, key);
      marks.record(store, key, null);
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
          const request = target[prop](...args);
          // Taken once the derived fields are in and before the caller may change the value.
          const copy = copyFor(storeName, args[0]);
          return onSuccess(request, (r) => {
            marks.key(storeName, r.result);
            if (copy)
              marks.record(storeName, r.result, copy === UNCOPIED ? copy : Object.assign(copy, { id: r.result }));
          });
        };
      }
      if (prop === 'delete') {
        return (query) =>
          onSuccess(target.delete(query), () => {
            if (isRange(query)) marks.range(storeName, query);
            else {
              marks.key(storeName, query);
              marks.record(storeName, query, null);
            }
          });
      }
      if (prop === 'clear') return () => onSuccess(target.clear(), () => marks.all(storeName));
      if (prop === 'openCursor' || prop === 'index') return cursors[prop];
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}
