// Restore Data: check the whole file, let the user choose what comes back,
// confirm any deletion, write, and reload onto the restored data.
import { isFallbackMode } from '../store/db.js';
import { fallbackKey } from '../store/db-fallback.js';
import { zavRequireAdmin } from '../auth/session.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { showRedWarning } from '../shell/confirm.js';
import { openModal, closeModal } from '../shell/modal.js';
import { zavAlert, zavToast } from '../shell/toast.js';
import {
  HIST_WIPE,
  VALID_STORES,
  normalizeRestoredRecord,
  restoreStoppedText,
  storeWarningName,
} from '../lib/backup-format.js';
import { zavRsApply, zavRsCheck, restorableStores } from './restore-run.js';
import { zavRsPickStores } from './pick-stores.js';
import { safetyFlags, zavExportRunning } from './busy.js';

const RELOAD_AFTER_MS = 1700;
const DONE_TEXT = 'Database restored successfully! Reloading...';

function clearInput(input) {
  try {
    if (input) input.value = '';
  } catch {
    /* a stand-in event */
  }
}

function reloadSoon() {
  zavToast(DONE_TEXT, 'success', 2500);
  setTimeout(() => globalThis.location.reload(), RELOAD_AFTER_MS);
}

/**
 * A new installation's first step when the shop moves machines: the owner
 * account exists, now the backup of the old machine comes in. The file
 * chooser opens from the button, a click the browser accepts.
 */
export function offerFirstRunRestore() {
  openModal(`<div class="bo-form" id="first-run-restore"><h3>Restore a backup</h3>
    <p>Choose the backup file of your old machine (ZAV_ENTERPRISES_BACKUP_….json). You choose what comes back before anything is replaced.</p>
    <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="frr-later">Later</button>
    <button type="button" class="btn" id="frr-choose">Choose Backup File</button></div></div>`);
  document.getElementById('frr-later')?.addEventListener('click', () => closeModal());
  document.getElementById('frr-choose')?.addEventListener('click', () => {
    closeModal();
    zavRestorePickFile();
  });
}

/** Opens the file chooser of Restore Data. */
export function zavRestorePickFile() {
  if (!zavRequireAdmin()) return;
  document.getElementById('file-restore')?.click();
}

/** Restores the backup chosen in `event.target` (administrators only). */
export async function importDatabase(event) {
  const input = event?.target;
  const file = input?.files?.[0];
  if (!file) return;
  if (!zavRequireAdmin()) {
    clearInput(input);
    return;
  }
  if (isFallbackMode()) return importDatabaseLegacy(event);
  if (safetyFlags._zavBkBusy) {
    zavAlert('Automatic backup is running right now. Please try again in a minute.');
    clearInput(input);
    return;
  }
  // The host has one export stream; a restore under a running export would mix both states.
  if (zavExportRunning()) {
    zavAlert('An export is running right now. Please try again when it has finished.');
    clearInput(input);
    return;
  }
  safetyFlags._zavBkBusy = true;
  let reloading = false;
  try {
    showLoader('Checking backup file...');
    const { counts } = await zavRsCheck(file, (p) => showLoader('Checking backup file... ' + p + '%'));
    hideLoader();
    const chosen = await zavRsPickStores(restorableStores(counts), counts);
    if (!chosen) return;
    const present = Object.keys(counts);
    const skip = present.filter((s) => !chosen.has(s));
    const wipe = chosen.wipe ? skip.filter((s) => HIST_WIPE.includes(s)) : [];
    if (wipe.length) {
      const names = wipe.map(storeWarningName).join('\n');
      const text =
        '⚠️ DELETE EXISTING DATA\nThe existing records on this device for these will be permanently DELETED:\n' +
        names +
        '\nContinue?';
      if (!(await showRedWarning(text))) return;
    }
    showLoader('Restoring Database...');
    const skipped = await zavRsApply(file, { chosen: [...chosen], wipe, present }, (p) =>
      showLoader('Restoring Database... ' + p + '%'),
    );
    hideLoader();
    if (skipped > 0) zavAlert(`Restore finished, but ${skipped} damaged record(s) in the file were skipped.`);
    reloading = true;
    reloadSoon();
  } catch (err) {
    console.error('Restore failed:', err);
    hideLoader();
    if (err?.stopped) {
      zavAlert(restoreStoppedText({ ...err.stopped, fileName: file.name }));
      return;
    }
    zavAlert(
      'Restore failed: ' +
        (err?.message || 'Invalid file.') +
        '\n\nIf this happened during the second stage, run Restore again with the same file.',
    );
  } finally {
    // The flag stays up until the reload, so nothing starts on half-loaded caches.
    if (!reloading) safetyFlags._zavBkBusy = false;
    clearInput(input);
  }
}

/** The restore of the local-storage fallback: the file parsed whole into the saved lists. */
export function importDatabaseLegacy(event) {
  const input = event?.target;
  const file = input?.files?.[0];
  if (!file) return Promise.resolve();
  if (!zavRequireAdmin()) return Promise.resolve();
  showLoader('Restoring Database...');
  return file
    .text()
    .then(
      (text) => {
        try {
          const data = JSON.parse(text.charCodeAt(0) === 0xfeff ? text.slice(1) : text);
          if (!data || typeof data !== 'object' || Array.isArray(data)) throw new Error('not a backup');
          for (const store of VALID_STORES) {
            const list = data[store];
            if (!Array.isArray(list)) continue;
            const records = list.map((r) => (r && typeof r === 'object' ? normalizeRestoredRecord(store, r) : r));
            const value = store === 'settings' ? (records[0] ?? {}) : records;
            globalThis.localStorage.setItem(fallbackKey(store), JSON.stringify(value));
          }
        } catch {
          hideLoader();
          zavAlert('Failed to restore. Invalid file.');
          return;
        }
        hideLoader();
        reloadSoon();
      },
      () => hideLoader(),
    )
    .finally(() => clearInput(input));
}
