// Exporting the database to one backup file: through the host's export
// stream in the desktop window, as a download in a browser.
import { backupFileName } from '../lib/backup-format.js';
import { zavRcStreamSnapshot } from './snapshot.js';
import { withExportSlot } from './busy.js';

/** Smallest file a finished export may be. */
const MIN_FILE_BYTES = 100;
const LEGACY_LIMIT = 120 * 1024 * 1024;
const NO_FOLDER = 'No folder has been chosen yet';

const host = () => globalThis.ZAVStorage;

/** The host bridge is there (it offers the live recovery file). */
export function zavRcBridgeAvailable() {
  const s = host();
  return !!s && typeof s.writeRecoveryFile === 'function';
}

/** Served over http(s): browser mode, where the file goes to the browser's downloads. */
export function isBrowserPage() {
  const p = globalThis.location?.protocol;
  return p === 'http:' || p === 'https:';
}

const canDownload = () => typeof globalThis.Blob === 'function' && typeof globalThis.saveAs === 'function';

/** The page can pick a folder and write files in it itself. */
export function zavRcFSAvailable(storageMode) {
  return typeof globalThis.showDirectoryPicker === 'function' && storageMode === 'indexeddb';
}

/** Some way of saving a backup file exists here. */
export function zavRcAnySupport(storageMode) {
  return zavRcBridgeAvailable() || zavRcFSAvailable(storageMode) || canDownload();
}

const hostCalls = (s, names) => names.every((n) => typeof s?.[n] === 'function');

function abortQuietly(fn) {
  try {
    fn?.();
  } catch {
    /* the stream is gone either way */
  }
}

// Streams through begin/append/end, aborting on any failure after begin;
// resolves with the records written per store.
async function streamToHost(s, begin, append, end, abort, onProgress, options) {
  if (!begin()) throw new Error(NO_FOLDER);
  try {
    const counts = await zavRcStreamSnapshot(
      (piece) => {
        if (!append(piece)) throw new Error('Bridge chunk write failed');
      },
      onProgress,
      options,
    );
    if (!end()) throw new Error('Bridge finalize failed');
    return counts;
  } catch (err) {
    abortQuietly(abort);
    throw err;
  }
}

/**
 * The single live recovery file through the host; a host with only the
 * whole-file call gets the text at once, up to 120 Mi characters.
 */
export function zavRcWriteStreamed(onProgress, options = {}) {
  const s = host();
  return withExportSlot(async () => {
    if (hostCalls(s, ['beginRecoveryWrite', 'appendRecoveryChunk', 'endRecoveryWrite'])) {
      await streamToHost(
        s,
        () => s.beginRecoveryWrite(),
        (piece) => s.appendRecoveryChunk(piece),
        () => s.endRecoveryWrite(),
        s.abortRecoveryWrite && (() => s.abortRecoveryWrite()),
        onProgress,
        options,
      );
      return;
    }
    if (!hostCalls(s, ['writeRecoveryFile'])) throw new Error('The live recovery file cannot be written here');
    const parts = [];
    let size = 0;
    await zavRcStreamSnapshot(
      (piece) => {
        size += piece.length;
        if (size > LEGACY_LIMIT)
          throw new Error('Data is too large for this APK version. The APK needs the streaming recovery bridge.');
        parts.push(piece);
      },
      onProgress,
      options,
    );
    const answer = s.writeRecoveryFile(parts.join(''));
    if (answer !== true && answer !== 'true' && answer !== undefined)
      throw new Error('Bridge write returned: ' + answer);
  });
}

/**
 * The dated backup file through the host's export stream; resolves with
 * {name, counts} (nothing on a host with only the live file).
 */
export function zavRcExportViaBridge(onProgress, options = {}) {
  const s = host();
  if (!hostCalls(s, ['exportBegin', 'exportAppend', 'exportEnd'])) return zavRcWriteStreamed(onProgress, options);
  const name = backupFileName();
  return withExportSlot(async () => ({
    name,
    counts: await streamToHost(
      s,
      () => s.exportBegin(name),
      (piece) => s.exportAppend(piece),
      () => s.exportEnd(),
      typeof s.exportAbort === 'function' && (() => s.exportAbort()),
      onProgress,
      options,
    ),
  }));
}

/** The dated backup file as a browser download, gathered in blobs off the script heap. */
async function zavRcExportViaDownload(onProgress, options = {}) {
  const name = backupFileName();
  const parts = [];
  await withExportSlot(() => zavRcStreamSnapshot((piece) => parts.push(new Blob([piece])), onProgress, options));
  const file = new Blob(parts, { type: 'application/json' });
  if (file.size < MIN_FILE_BYTES) throw new Error('Export file looks empty');
  globalThis.saveAs(file, name);
  return { where: `the browser's downloads (${name})`, file };
}

/**
 * Writes one dated backup file: {where, name, counts} through the host,
 * {where, file} as a download, or {needFolder} when the host has no folder
 * yet (its chooser is then opened).
 */
export async function zavRcExportOnce(onProgress, options = {}) {
  if (zavRcBridgeAvailable() && !isBrowserPage()) {
    try {
      const written = await zavRcExportViaBridge(onProgress, options);
      return { where: 'the recovery folder', ...written };
    } catch (err) {
      // Only a host without a folder is asked for one; a failed write is a failure.
      if (err?.message !== NO_FOLDER) throw err;
      abortQuietly(() => host().chooseRecoveryFolder());
      return { needFolder: true };
    }
  }
  if (canDownload()) return zavRcExportViaDownload(onProgress, options);
  throw new Error('This browser cannot save files.');
}
