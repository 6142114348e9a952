// The Export Data button: the progress overlay with its Cancel, the file,
// the toasts, and the last-backup stamp.
import { state } from '../store/state.js';
import { zavRequireAdmin } from '../auth/session.js';
import {
  zavProgressStart,
  zavProgressSet,
  zavProgressDone,
  zavProgressFail,
  zavProgressEnsureClosed,
} from '../shell/progress.js';
import { zavLoadAlive, zavLoadGeneration } from '../shell/load-cancel.js';
import { zavToast } from '../shell/toast.js';
import { updateSettingsRecord, updateBackupInfoDisplay } from '../backoffice/settings/index.js';
import { zavRcAnySupport, zavRcExportOnce } from './export.js';
import { safetyFlags, zavExportRunning } from './busy.js';

/** Stamps the settings record with the time of this backup and refreshes the last-backup line. */
export async function recordBackupTimestamp() {
  const iso = new Date().toISOString();
  await updateSettingsRecord((rec) => {
    rec.lastBackupExport = iso;
  }, 'last backup time');
  updateBackupInfoDisplay(iso);
  const banner = document.getElementById('backup-alert-banner');
  if (banner) banner.hidden = true;
  return iso;
}

const grouped = (n) => Number(n).toLocaleString();

/** Writes a backup of the whole database (administrators only). */
export async function exportDatabase() {
  if (!zavRequireAdmin()) return;
  if (!zavRcAnySupport(state.storageMode)) {
    zavToast(
      'Export needs the ZAV app, or Chrome / Edge on a desktop.\nThis browser cannot save files to a folder.',
      'warning',
      9000,
    );
    return;
  }
  // A file written while a restore rewrites the stores would hold neither state.
  if (safetyFlags._zavBkBusy) {
    zavToast('A backup or restore is running right now. Please try again in a minute.', 'warning', 6000);
    return;
  }
  if (zavExportRunning()) {
    zavToast('An export is already running. Please wait for it to finish.', 'info', 5000);
    return;
  }
  const gen = zavLoadGeneration();
  const signal = {
    get aborted() {
      return !zavLoadAlive(gen);
    },
  };
  zavProgressStart('Exporting Database', 'Counting records & preparing file...', true);
  try {
    const onProgress = (done, total) =>
      zavProgressSet(
        Math.min(96, Math.round(6 + (done / Math.max(1, total)) * 90)),
        'Writing records: ' + grouped(done) + ' / ' + grouped(total),
      );
    const result = await zavRcExportOnce(onProgress, { signal });
    zavProgressSet(99, 'Finalizing backup file...');
    if (result.needFolder) {
      zavProgressEnsureClosed();
      zavToast('Choose a folder in the dialog,\nthen tap Export Data again.', 'info', 9000);
      return;
    }
    zavProgressDone('Export saved ✅');
    try {
      await recordBackupTimestamp();
    } catch (err) {
      console.error('Last backup time not stamped:', err);
    }
    zavToast('Export saved to ' + result.where + ' ✅', 'success', 7000);
  } catch (err) {
    if (err?.name === 'AbortError') {
      zavProgressEnsureClosed();
      return;
    }
    console.error('Export failed:', err);
    zavProgressFail('Export failed — nothing was saved');
    zavToast('Export failed:\n' + (err?.message || String(err)), 'danger', 8000);
  }
}
