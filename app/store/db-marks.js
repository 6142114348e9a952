// Which keys a write changed, told once its transaction has committed.
// Every write goes through dbTx or zavCommit, whose stores come wrapped
// here; live recovery keeps the folder in step from these notices. The
// notice is sent from the transaction's "complete" event, before the
// caller hears that the write is done, and never for an aborted write.
import { emit, EVENTS } from '../lib/events.js';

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
  const entry = (store) => {
    if (!byStore.has(store)) byStore.set(store, { store, all: false, keys: [], ranges: [] });
    return byStore.get(store);
  };
  tx.addEventListener('complete', () => {
    if (byStore.size) emit(EVENTS.storeCommitted, [...byStore.values()]);
  });
  return {
    key: (store, key) => entry(store).keys.push(key),
    range: (store, lower, upper) => entry(store).ranges.push({ lower, upper }),
    all: (store) => {
      entry(store).all = true;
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
    return onSuccess(update.call(cursor, value), () => marks.key(store, key));
  };
  cursor.delete = () => {
    const key = cursor.primaryKey;
    return onSuccess(remove.call(cursor), () => marks.key(store, key));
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

const isRange = (q) => typeof IDBKeyRange !== 'undefined' && q instanceof IDBKeyRange;

/** `store` as one whose successful writes are marked in `marks` (null: as it is). */
export function withMarks(storeName, store, marks) {
  if (!marks) return store;
  const cursors = withMarkedCursors(store, storeName, marks);
  return new Proxy(store, {
    get(target, prop) {
      if (prop === 'add' || prop === 'put') {
        return (...args) => onSuccess(target[prop](...args), (r) => marks.key(storeName, r.result));
      }
      if (prop === 'delete') {
        return (query) =>
          onSuccess(target.delete(query), () => {
            if (isRange(query)) marks.range(storeName, query.lower, query.upper);
            else marks.key(storeName, query);
          });
      }
      if (prop === 'clear') return () => onSuccess(target.clear(), () => marks.all(storeName));
      if (prop === 'openCursor' || prop === 'index') return cursors[prop];
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}
