// Saving a file the user asked for (a CSV export) the way backups are saved:
// through the host's export stream into the backup folder in the desktop
// window, as a download in a browser.
import { withExportSlot } from './busy.js';
import { isBrowserPage, zavRcBridgeAvailable } from './export.js';

const PIECE = 1048576;

/** Writes `text` as `name`; resolves with {where} saying where it went. */
export async function zavSaveTextFile(name, text, type = 'text/csv') {
  const s = globalThis.ZAVStorage;
  if (zavRcBridgeAvailable() && !isBrowserPage() && typeof s.exportBegin === 'function') {
    await withExportSlot(async () => {
      if (!s.exportBegin(name)) throw new Error('No folder has been chosen yet');
      try {
        for (let at = 0; at < text.length; at += PIECE) {
          if (!s.exportAppend(text.slice(at, at + PIECE))) throw new Error('Bridge chunk write failed');
        }
        if (!s.exportEnd()) throw new Error('Bridge finalize failed');
      } catch (err) {
        try {
          s.exportAbort?.();
        } catch {
          /* the stream is gone either way */
        }
        throw err;
      }
    });
    return { where: `the backup folder (${name})` };
  }
  if (typeof globalThis.saveAs !== 'function') throw new Error('This browser cannot save files.');
  globalThis.saveAs(new Blob([text], { type: `${type};charset=utf-8` }), name);
  return { where: `the browser's downloads (${name})` };
}
