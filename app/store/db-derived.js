// What a write to the data store keeps up to date besides the record itself:
// the derived statistics keys of invoices, and a slim copy of every invoice
// in its own store, written in the same transaction so that the two never
// disagree. Statistics, charts and the Z report read the slim copies: a few
// hundred bytes per invoice instead of the whole record with its lines.
// Every write of invoices therefore goes through dbTx or zavCommit.
import { zavStatKeys } from '../lib/stats-keys.js';
import { zavSlimSale } from '../lib/slim-sale.js';

/** The store of slim invoice copies, keyed like the invoices. */
export const SLIM_STORE = 'sales_slim';

const DERIVED = { sales: zavStatKeys };
const MIRRORS = { sales: SLIM_STORE };

/** `names` with the slim store added beside the invoices when the database has it. */
export function withMirrors(names, db) {
  const out = [...names];
  for (const name of names) {
    const mirror = MIRRORS[name];
    if (mirror && !out.includes(mirror) && db?.objectStoreNames?.contains(mirror)) out.push(mirror);
  }
  return out;
}

function mirrorIn(storeName, tx) {
  const name = MIRRORS[storeName];
  if (!name || !tx || typeof tx.objectStore !== 'function') return null;
  try {
    return tx.objectStoreNames.contains(name) ? tx.objectStore(name) : null;
  } catch {
    return null;
  }
}

// Each copy is written once the invoice's own request succeeded: success
// events come in request order, so the copies see the same order of puts and
// deletes, and a refused write copies nothing. A copy that cannot be written
// fails the whole transaction through `fail`.
function after(request, write, fail) {
  if (request && typeof request.addEventListener === 'function') {
    request.addEventListener('success', () => {
      try {
        write();
      } catch (err) {
        fail(err);
      }
    });
  }
  return request;
}

// Taken when the write is asked for: the caller may change the value afterwards.
function slimCopy(value) {
  const copy = zavSlimSale(value);
  return copy && typeof copy === 'object' ? copy : null;
}

function putCopy(mirror, copy, key) {
  if (!copy) return;
  copy.id = key;
  mirror.put(copy);
}

function cursorsOf(request, derive, mirror, fail) {
  request.addEventListener('success', () => {
    const cursor = request.result;
    if (!cursor || typeof cursor.update !== 'function' || Object.hasOwn(cursor, 'update')) return;
    const { update, delete: remove } = cursor;
    cursor.update = (value) => {
      if (derive) derive(value);
      const key = cursor.primaryKey;
      const copy = mirror ? slimCopy(value) : null;
      return after(update.call(cursor, value), () => putCopy(mirror, copy, key), fail);
    };
    if (mirror) {
      cursor.delete = () => {
        const key = cursor.primaryKey;
        return after(remove.call(cursor), () => mirror.delete(key), fail);
      };
    }
  });
  return request;
}

// Opening a cursor on it (or on one of its indexes) gives one that keeps the derived data on update.
function withCursors(source, derive, mirror, fail) {
  return new Proxy(source, {
    get(target, prop) {
      if (prop === 'openCursor') return (...args) => cursorsOf(target.openCursor(...args), derive, mirror, fail);
      if (prop === 'index') return (name) => withCursors(target.index(name), derive, mirror, fail);
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}

const rethrow = (err) => {
  throw err;
};

/**
 * `store` of `storeName` (in transaction `tx`, when there is one) as a store
 * whose writes fill the derived fields and keep the slim copies; `fail(err)`
 * must abort the transaction when a copy cannot be written.
 */
export function withDerived(storeName, store, tx = null, fail = rethrow) {
  const derive = DERIVED[storeName];
  const mirror = mirrorIn(storeName, tx);
  if (!derive && !mirror) return store;
  const cursors = withCursors(store, derive, mirror, fail);
  return new Proxy(store, {
    get(target, prop) {
      if (prop === 'add' || prop === 'put') {
        return (value, ...rest) => {
          if (derive) derive(value);
          const copy = mirror ? slimCopy(value) : null;
          const request = target[prop](value, ...rest);
          return mirror ? after(request, () => putCopy(mirror, copy, request.result), fail) : request;
        };
      }
      if (mirror && prop === 'delete') return (query) => after(target.delete(query), () => mirror.delete(query), fail);
      if (mirror && prop === 'clear') return () => after(target.clear(), () => mirror.clear(), fail);
      if (prop === 'openCursor' || prop === 'index') return cursors[prop];
      const v = Reflect.get(target, prop);
      return typeof v === 'function' ? v.bind(target) : v;
    },
  });
}
