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
