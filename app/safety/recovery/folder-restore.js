// Restore from the recovery folder: every file is read and checked before
// anything is touched, then the stores are replaced from the files in key
// order. Accounts stay the device's own.
import { isFallbackMode } from '../../store/db.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { showRedWarning } from '../../shell/confirm.js';
import { zavAlert, zavToast } from '../../shell/toast.js';
import { VALID_STORES, ZAV_RC_BATCH, storeWarningName } from '../../lib/backup-format.js';
import { parseChunkName } from '../../lib/rc-layout.js';
import { dbHasStore, zavRsClear, zavRsPut } from '../backup-io.js';
import { safetyFlags } from '../busy.js';
import { importDatabase } from '../restore.js';
import { zavRcAdapter } from './adapter.js';
import { KEYS, rcState } from './rc-state.js';
import { writeKey } from '../web-storage.js';
import { forgetDirty, suspendMarking } from './dirty.js';
import { countFolder, openFolder, readChunkFile } from './folder-read.js';

const RELOAD_AFTER_MS = 1700;
const yieldToPage = () => new Promise((r) => setTimeout(r, 0));

function confirmText(counts, ready) {
  const lines = Object.entries(counts).map(([store, n]) => storeWarningName(store) + ': ' + n);
  const partial = ready
    ? ''
    : '\n\n(The first full recovery save of this folder never finished, so some data may be missing.)';
  return (
    '⚠️ RESTORE FROM RECOVERY FOLDER\nThis will REPLACE all current data with:\n' +
    lines.join('\n') +
    partial +
    '\nContinue?'
  );
}

function openAdapter() {
  if (typeof globalThis.ZAVStorage?.rcList !== 'function') {
    zavToast('This APK is too old for folder restore.\nInstall the updated APK first.', 'warning', 9000);
    return null;
  }
  try {
    return zavRcAdapter();
  } catch (err) {
    zavToast('Could not open the recovery folder:\n' + (err?.message || err), 'danger', 8000);
    return null;
  }
}

// Clears each store, then writes its files' records, 1,000 per transaction.
async function replaceStores(A, names, stores, onWriting) {
  const byStore = new Map(stores.map((s) => [s, []]));
  for (const name of names) byStore.get(parseChunkName(name).store)?.push(name);
  let filesDone = 0;
  for (const [store, files] of byStore) {
    onWriting();
    await zavRsClear(store);
    let batch = [];
    for (const name of files) {
      for (const record of readChunkFile(A, name)) {
        batch.push(record);
        if (batch.length >= ZAV_RC_BATCH) {
          await zavRsPut(store, batch);
          batch = [];
        }
      }
      filesDone += 1;
      if (filesDone % 10 === 0) {
        showLoader('Restoring Database... ' + Math.round((filesDone * 100) / names.length) + '%');
        await yieldToPage();
      }
    }
    if (batch.length) await zavRsPut(store, batch);
  }
}

/** Replaces the database with the recovery folder's content (administrators only). */
export async function zavRcRestoreFromFolder() {
  if (!zavRequireAdmin()) return;
  if (isFallbackMode()) {
    zavToast('Folder restore needs the normal storage mode.', 'warning', 7000);
    return;
  }
  if (safetyFlags._zavBkBusy) {
    zavAlert('Automatic backup is running right now. Please try again in a minute.');
    return;
  }
  const A = openAdapter();
  if (!A) return;
  safetyFlags._zavBkBusy = true;
  let writing = false;
  let reloading = false;
  try {
    showLoader('Checking recovery folder...');
    const { manifest, names } = await openFolder(A, VALID_STORES);
    if (!names.length) throw new Error('No recovery data found in this folder.');
    const counts = await countFolder(A, names, (p) => showLoader('Checking recovery folder... ' + p + '%'));
    hideLoader();
    const ready = manifest?.state === 'ready';
    if (!(await showRedWarning(confirmText(counts, ready)))) return;
    // The restore's own writes must not mark the folder out of date.
    suspendMarking();
    showLoader('Restoring Database...');
    const stores = ready ? VALID_STORES.filter(dbHasStore) : VALID_STORES.filter((s) => Object.hasOwn(counts, s));
    await replaceStores(A, names, stores, () => {
      writing = true;
      rcState.halted = true;
    });
    // The restored database owns the folder: the next save finds it its own.
    if (manifest?.dbId) writeKey(KEYS.dbId, String(manifest.dbId));
    forgetDirty();
    hideLoader();
    reloading = true;
    zavToast('Database restored successfully! Reloading...', 'success', 2500);
    setTimeout(() => globalThis.location.reload(), RELOAD_AFTER_MS);
  } catch (err) {
    console.error('Folder restore failed:', err);
    hideLoader();
    zavAlert(
      'Restore failed: ' +
        (err?.message || 'Unknown error') +
        (writing
          ? '\n\nThe app data may be incomplete now. The recovery folder was NOT changed.\nReload the app and run Restore from Recovery Folder again.'
          : '\n\nNothing was changed.'),
    );
  } finally {
    if (!reloading) safetyFlags._zavBkBusy = false;
  }
}

/** Restore from one backup file chosen in the card's file input; the input is cleared. */
export function zavRcRestoreFromFile(input) {
  return importDatabase({ target: input });
}
