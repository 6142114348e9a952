// The database side of backups: batch reads, counts, and the restore's
// clear, batch write and key-generator bump, each in its own transaction.
import { state } from '../store/state.js';
import { dbTx, isFallbackMode } from '../store/db.js';
import { zavDsReadBatch } from '../store/db-read.js';
import { ZAV_RC_STORES } from '../lib/backup-format.js';

/** Up to `count` records with keys above `afterKey` (null: from the start), in key order. */
export const zavRcReadBatch = (store, afterKey, count) => zavDsReadBatch(store, afterKey, count);

/** Whether the open database has `store` (every store does in fallback mode). */
export function dbHasStore(store) {
  if (isFallbackMode()) return ZAV_RC_STORES.includes(store);
  return !!state.db && state.db.objectStoreNames.contains(store);
}

/** Records in every backup store that exists; a failing store counts 0. */
export async function zavRcCountAll() {
  let total = 0;
  for (const store of ZAV_RC_STORES) {
    if (!dbHasStore(store)) continue;
    try {
      const n = isFallbackMode()
        ? (await dbTx(store, 'readonly', (s) => s.getAll())).length
        : await dbTx(store, 'readonly', (s) => s.count());
      total += Number(n) || 0;
    } catch {
      /* counts 0 */
    }
  }
  return total;
}

const orMessage = (err, text) => err || new Error(text);

/** Empties one store in one transaction. */
export async function zavRsClear(store) {
  try {
    await dbTx(store, 'readwrite', (s) => {
      s.clear();
    });
  } catch (err) {
    throw orMessage(err, 'Could not clear ' + store);
  }
}

/** Writes a batch in one transaction: put with a key, add without. */
export async function zavRsPut(store, items) {
  try {
    await dbTx(store, 'readwrite', (s) => {
      for (const item of items) {
        if (item.id === undefined || item.id === null) s.add(item);
        else s.put(item);
      }
    });
  } catch (err) {
    throw orMessage(err, 'Could not write ' + store);
  }
}

/**
 * Moves `store`'s key generator to at least `n` and leaves no record: an
 * explicit key raises the generator, deleting it does not lower it.
 */
export function zavRsBump(store, n) {
  const key = Number(n);
  if (!key || !state.db || isFallbackMode()) return Promise.resolve();
  return new Promise((resolve) => {
    let tx;
    try {
      tx = state.db.transaction(store, 'readwrite');
    } catch {
      resolve();
      return;
    }
    tx.oncomplete = tx.onerror = tx.onabort = () => resolve();
    const s = tx.objectStore(store);
    const add = s.add({ id: key });
    add.onsuccess = () => s.delete(key);
    add.onerror = (e) => {
      // The key is taken: the generator is past it already.
      e.preventDefault();
      e.stopPropagation();
    };
  });
}
