// The chosen backup folder's handle, kept between starts in a small database
// of its own ("ZAV_BACKUP_HANDLE", store "h", key "dir"): a handle is not a
// shop record, and it must survive a restore or clean-up of the shop data.

const DB = 'ZAV_BACKUP_HANDLE';
const STORE = 'h';
const KEY = 'dir';

function open() {
  return new Promise((resolve, reject) => {
    const req = globalThis.indexedDB.open(DB, 1);
    req.onupgradeneeded = () => req.result.createObjectStore(STORE);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

async function run(mode, fn) {
  const db = await open();
  try {
    return await new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const req = fn(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(req.result);
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  } finally {
    db.close();
  }
}

/** The stored folder handle, or null. */
export async function zavBkGetHandle() {
  if (!globalThis.indexedDB) return null;
  return (await run('readonly', (s) => s.get(KEY))) || null;
}

/** Stores the folder handle (resolves once it is committed). */
export const zavBkPutHandle = (handle) => run('readwrite', (s) => s.put(handle, KEY));
