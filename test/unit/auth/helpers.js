// A fresh database and session storage for each test.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { initDB } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { invalidateCache } from '../../../app/store/cache.js';
import { MemoryStorage } from '../store/memory-storage.js';

/** Opens an empty database and clears the session; resets the signed-in user. */
export async function freshStore() {
  globalThis.indexedDB = new IDBFactory();
  globalThis.sessionStorage = new MemoryStorage();
  globalThis.localStorage = new MemoryStorage();
  state.currentUser = null;
  state.storageMode = 'indexeddb';
  invalidateCache();
  await initDB();
  return state.db;
}

/** Puts records straight into a store (bypassing the application). */
export function seed(storeName, records) {
  return new Promise((resolve, reject) => {
    const tx = state.db.transaction(storeName, 'readwrite');
    for (const r of records) tx.objectStore(storeName).put(r);
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
  });
}

/** Reads a whole store straight from the database. */
export function readAll(storeName) {
  return new Promise((resolve, reject) => {
    const req = state.db.transaction(storeName).objectStore(storeName).getAll();
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}
