// A backup folder as the daily backup uses it, wherever it is: a folder of
// the browser's directory picker, or the host's own backup folder in the
// desktop window (the web view there has no picker). Both take only plain
// file names; the host also refuses any name but a daily backup's.
import { isBrowserPage } from '../export.js';
import { zavBkGetHandle } from './handle-db.js';

/**
 * @typedef {object} BackupFile
 * @property {(text: string) => Promise<void>} write
 * @property {() => Promise<number>} close   commits the file; resolves with its size in bytes
 * @property {() => Promise<void>} abort     the earlier file of that name stays
 *
 * @typedef {object} BackupFolder
 * @property {string} name
 * @property {(ask: boolean) => Promise<boolean>} allowed   read-write access, asked for when `ask`
 * @property {(name: string) => Promise<BackupFile>} create
 * @property {() => Promise<string[]>} list   the file names in it
 * @property {(name: string) => Promise<void>} remove
 */

const host = () => globalThis.ZAVStorage;
const HOST_CALLS = ['chooseBackupFolder', 'backupFolderName', 'backupBegin', 'backupAppend', 'backupEnd'];

/** The desktop window's host keeps the backup folder. */
export const hostKeepsFolder = () => !isBrowserPage() && HOST_CALLS.every((n) => typeof host()?.[n] === 'function');

const utf8Bytes = (text) => new TextEncoder().encode(text).length;

/** @returns {BackupFolder} */
function hostFolder(s) {
  return {
    name: s.backupFolderName(),
    allowed: async () => true,
    async create(name) {
      if (!s.backupBegin(name)) throw new Error('The backup file could not be created in the backup folder');
      let size = 0;
      return {
        async write(text) {
          if (!s.backupAppend(text)) throw new Error('Writing the backup file failed (is the disk full?)');
          size += utf8Bytes(text);
        },
        async close() {
          if (!s.backupEnd()) throw new Error('The backup file could not be saved');
          return size;
        },
        async abort() {
          s.backupAbort?.();
        },
      };
    },
    async list() {
      const names = s.backupList?.();
      if (!Array.isArray(names)) throw new Error('The backup folder cannot be read');
      return names;
    },
    async remove(name) {
      if (!s.backupRemove?.(name)) throw new Error('Could not remove ' + name);
    },
  };
}

/** @returns {BackupFolder} */
export function handleFolder(dir) {
  return {
    name: dir.name,
    async allowed(ask) {
      const mode = { mode: 'readwrite' };
      if ((await dir.queryPermission?.(mode)) === 'granted') return true;
      return ask && (await dir.requestPermission?.(mode)) === 'granted';
    },
    async create(name) {
      const file = await dir.getFileHandle(name, { create: true });
      const stream = await file.createWritable();
      return {
        write: (text) => stream.write(text),
        async close() {
          await stream.close();
          return (await file.getFile()).size;
        },
        abort: () => stream.abort(),
      };
    },
    async list() {
      const names = [];
      for await (const [name, entry] of dir.entries()) if (entry.kind === 'file') names.push(name);
      return names;
    },
    remove: (name) => dir.removeEntry(name),
  };
}

/** A folder handle or an adapter, as an adapter. */
export const asFolder = (dir) => (typeof dir?.create === 'function' ? dir : handleFolder(dir));

/** The chosen backup folder, or null when none is chosen yet. */
export async function zavBkFolder() {
  if (hostKeepsFolder()) {
    const s = host();
    return s.backupFolderName() ? hostFolder(s) : null;
  }
  const handle = await zavBkGetHandle();
  return handle ? handleFolder(handle) : null;
}
