// Clean Up Old Data, the whole flow. Nothing is deleted unless the safety
// backup was written and confirmed, the user confirmed twice, and the data
// did not change in between. The busy flag is held from the first step to
// the reload at the end, and given back on every other way out, so the
// folder backup and live recovery never stop without a word.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { isAdminUser } from '../../store/current-user.js';
import { Sha256 } from '../../lib/sha256.js';
import {
  zavProgressStart,
  zavProgressSet,
  zavProgressDone,
  zavProgressFail,
  zavProgressEnsureClosed,
} from '../../shell/progress.js';
import { zavAlert, zavToast } from '../../shell/toast.js';
import { safetyFlags } from '../busy.js';
import { zavRcAnySupport, zavRcExportOnce } from '../export.js';
import { recordBackupTimestamp } from '../export-data.js';
import { zavRsClear, zavRsBump } from '../backup-io.js';
import { ZAV_CLEAN_HIST, cleanCounts, cleanReport, sameSnapshot, zavCleanSnapshot } from './clean-stores.js';
import { zavCleanConfirmHostFile, zavCleanVerifyFile } from './clean-verify.js';
import { zavCleanUiAuth, zavCleanUiChoose, zavCleanUiConfirm, zavCleanUiResult } from './clean-dialogs.js';

export const CLEAN_TEXT = Object.freeze({
  mode: 'Clean Up needs the standard database mode (IndexedDB). It is not available in the emergency LocalStorage mode.',
  admin: 'Only an Admin account can clean up data.',
  busy: 'A backup or restore is running right now. Please try again in a minute.',
  noWay: 'Clean Up needs the ZAV app, or Chrome / Edge on a desktop,\nbecause it saves a safety backup file first.',
  nothing: 'There is no old data to clean up.',
  changed:
    'Data changed while the backup was being made (a sale or an edit was saved).\nNOTHING was deleted. Please run Clean Up again.',
});

/** The parts the flow uses; tests hand in their own dialogs, writer and messages. */
export const CLEAN_PARTS = {
  say: zavAlert,
  toast: zavToast,
  choose: zavCleanUiChoose,
  auth: zavCleanUiAuth,
  confirm: zavCleanUiConfirm,
  result: zavCleanUiResult,
  exportOnce: zavRcExportOnce,
  reload: () => globalThis.location?.reload(),
};

const message = (err) => err?.message || String(err);
const grouped = (n) => Number(n).toLocaleString();

// The highest key of a store: one backwards step; 0 when it is empty.
const highestKey = (store) =>
  dbTx(
    store,
    'readonly',
    (s) =>
      new Promise((resolve, reject) => {
        const req = s.openKeyCursor(null, 'prev');
        req.onsuccess = () => resolve(req.result ? Number(req.result.key) || 0 : 0);
        req.onerror = () => reject(req.error);
      }),
  );

class Stop extends Error {}

// Writes the safety backup and confirms it; resolves {where, checked} or throws Stop.
async function safetyBackup(parts, snapshot) {
  zavProgressStart('Safety Backup', 'Counting records & preparing file...', false);
  const hash = new Sha256();
  const onProgress = (done, total) =>
    zavProgressSet(
      Math.min(90, Math.round(6 + (done / Math.max(1, total)) * 84)),
      'Writing records: ' + grouped(done) + ' / ' + grouped(total),
    );
  let result;
  try {
    result = await parts.exportOnce(onProgress, { tap: (piece) => hash.update(piece) });
  } catch (err) {
    if (err?.name === 'AbortError') {
      zavProgressEnsureClosed();
      throw new Stop();
    }
    zavProgressFail('Backup failed — nothing was deleted');
    parts.toast('Backup failed, so NOTHING was deleted:\n' + message(err), 'danger', 9000);
    throw new Stop();
  }
  if (result?.needFolder) {
    zavProgressEnsureClosed();
    parts.toast('Choose a folder in the dialog,\nthen tap Clean Up again.', 'info', 9000);
    throw new Stop();
  }
  try {
    if (result.file) {
      await zavCleanVerifyFile(result.file, snapshot, (p) =>
        zavProgressSet(90 + Math.round(p * 0.09), 'Checking the backup file... ' + p + '%'),
      );
    } else {
      const bytes = hash.bytes;
      zavCleanConfirmHostFile(result, { bytes, sha256: hash.hex() }, snapshot);
    }
  } catch (err) {
    zavProgressFail('Backup check failed — nothing was deleted');
    parts.say(
      'The backup file did not pass the check, so NOTHING was deleted.\n\n' +
        message(err) +
        '\n\nPlease run Clean Up again.',
    );
    throw new Stop();
  }
  zavProgressDone('Backup saved ✅');
  try {
    await recordBackupTimestamp();
  } catch (err) {
    console.error('Last backup time not stamped:', err);
  }
  return { where: result.where, checked: Boolean(result.file) };
}

// Empties the chosen stores in list order; numbering continues after the old keys.
async function removeStores(parts, chosen, where) {
  const top = {};
  for (const store of ['sales', 'credit_notes']) if (chosen.includes(store)) top[store] = await highestKey(store);
  zavProgressStart('Cleaning Up', 'Removing old data...', false);
  try {
    for (const [i, store] of chosen.entries()) {
      zavProgressSet(Math.round((i * 100) / chosen.length), 'Removing ' + store.replace(/_/g, ' ') + '...');
      await zavRsClear(store);
      if (store in top) await zavRsBump(store, top[store]);
    }
  } catch (err) {
    zavProgressFail('Clean-up stopped');
    parts.say(
      'Clean-up stopped before it finished: ' +
        message(err) +
        '\n\nYour safety backup is saved at ' +
        where +
        '.\nYou can run Clean Up again, or restore that backup.',
    );
    throw new Stop();
  }
}

// Steps 2 to 14; resolves true when the page is to reload.
async function steps(parts) {
  const counts = await cleanCounts();
  if (!ZAV_CLEAN_HIST.some(({ store }) => counts[store] > 0)) {
    parts.say(CLEAN_TEXT.nothing);
    return false;
  }
  const chosen = await parts.choose(counts);
  if (!chosen?.length) return false;
  if (!(await parts.auth())) return false;
  const before = await zavCleanSnapshot();
  const { where, checked } = await safetyBackup(parts, before);
  if (!(await parts.confirm({ where, checked, chosen, counts }))) return false;
  if (!sameSnapshot(before, await zavCleanSnapshot())) {
    parts.say(CLEAN_TEXT.changed);
    return false;
  }
  await removeStores(parts, chosen, where);
  const rows = cleanReport(before, await zavCleanSnapshot(), chosen);
  zavProgressDone('Clean-up finished ✅');
  await parts.result({ rows, where });
  return true;
}

// The first refusal that holds, in order, or ''.
function refused() {
  if (state.storageMode !== 'indexeddb') return CLEAN_TEXT.mode;
  if (!isAdminUser()) return CLEAN_TEXT.admin;
  if (safetyFlags._zavBkBusy) return CLEAN_TEXT.busy;
  return '';
}

/** The Clean Up… button. Resolves true when old data was removed. */
export async function zavCleanUpOldData(parts = CLEAN_PARTS) {
  const refusal = refused();
  if (refusal) {
    parts.say(refusal);
    return false;
  }
  if (!zavRcAnySupport(state.storageMode)) {
    parts.toast(CLEAN_TEXT.noWay, 'warning', 9000);
    return false;
  }
  safetyFlags._zavBkBusy = true;
  let removed = false;
  try {
    removed = await steps(parts);
  } catch (err) {
    if (!(err instanceof Stop)) {
      console.error('Clean-up failed:', err);
      zavProgressEnsureClosed();
      parts.say(
        'Clean-up failed: ' + message(err) + '\n\nNothing was deleted unless the removal step had already started.',
      );
    }
  } finally {
    // Held only when the page reloads now; every other exit gives it back.
    if (!removed) safetyFlags._zavBkBusy = false;
  }
  if (removed) parts.reload();
  return removed;
}
