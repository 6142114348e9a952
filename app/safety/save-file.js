// Saving a file the user asked for (a CSV export) the way backups are saved:
// through the host's export stream into the backup folder in the desktop
// window, as a download in a browser.
import { csvText } from '../lib/csv.js';
import { say } from '../shell/dom.js';
import { playSound } from '../shell/sound.js';
import { zavToast } from '../shell/toast.js';
import { withExportSlot } from './busy.js';
import { isBrowserPage, zavRcBridgeAvailable } from './export.js';
import { ZAV_RC_PIECE } from './snapshot.js';

/** Writes `text` as `name`; resolves with {where} saying where it went. */
async function zavSaveTextFile(name, text, type = 'text/csv') {
  const s = globalThis.ZAVStorage;
  if (zavRcBridgeAvailable() && !isBrowserPage() && typeof s.exportBegin === 'function') {
    await withExportSlot(async () => {
      if (!s.exportBegin(name)) throw new Error('No folder has been chosen yet');
      try {
        for (let at = 0; at < text.length; at += ZAV_RC_PIECE) {
          if (!s.exportAppend(text.slice(at, at + ZAV_RC_PIECE))) throw new Error('Bridge chunk write failed');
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

/**
 * Saves a CSV export as `name` and tells the user where it went, or why it
 * did not. `rows` is the list of rows, or a function that reads it.
 */
export async function zavSaveCsv(name, header, rows) {
  try {
    const list = typeof rows === 'function' ? await rows() : rows;
    const { where } = await zavSaveTextFile(name, csvText(header, list));
    zavToast(`CSV saved to ${where} ✅`, 'success');
  } catch (err) {
    playSound('error');
    say('CSV export failed:\n' + (err?.message || err));
  }
}
