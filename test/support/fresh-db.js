// The application's database on fake-indexeddb, emptied between unit tests.
import 'fake-indexeddb/auto';
import { initDB } from '../../app/store/db.js';
import { DB_NAME } from '../../app/store/db-schema.js';
import { state } from '../../app/store/state.js';

/** The result of an IndexedDB request. */
export const idbResult = (r) =>
  new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });

/** Closes the application's database and deletes it. */
export async function dropDb() {
  state.db?.close();
  state.db = null;
  await idbResult(indexedDB.deleteDatabase(DB_NAME));
}

/** An empty database of the current version, the application in IndexedDB mode. */
export async function freshDb() {
  await dropDb();
  state.storageMode = 'indexeddb';
  return initDB();
}

// The stores as versions 9 to 11 had them.
const OLD_STORES = [
  'products',
  'customers',
  'suppliers',
  'sales',
  'inventory_logs',
  'lto',
  'settings',
  'users',
  'trash',
  'drafts',
  'archived_summaries',
  'credit_notes',
  'branches',
  'business_names',
];

/**
 * Writes the database of an older `version` by hand: every store with the
 * indexes `indexes[store]` names (a name, or [name, options]), then
 * `fill(tx)` in the same upgrade.
 */
export async function oldDb(version, indexes, fill) {
  await dropDb();
  const open = indexedDB.open(DB_NAME, version);
  open.onupgradeneeded = () => {
    const db = open.result;
    for (const name of OLD_STORES) {
      const store = db.createObjectStore(name, { keyPath: 'id', autoIncrement: name !== 'settings' });
      for (const entry of indexes[name] || []) {
        const [index, options] = [].concat(entry);
        store.createIndex(index, index, options);
      }
    }
    fill(open.transaction);
  };
  (await idbResult(open)).close();
}
