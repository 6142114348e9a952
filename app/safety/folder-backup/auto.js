// The daily folder backup: one attempt (automatic or asked for), the folder
// choice, the chip's click, and the start after sign-in.
import { state } from '../../store/state.js';
import { localDayKey } from '../../lib/ranges.js';
import { emit, on, EVENTS } from '../../lib/events.js';
import { KEEP_DAILY } from '../../lib/backup-thinning.js';
import { zavToast } from '../../shell/toast.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { safetyFlags } from '../busy.js';
import { exportDatabase, recordBackupTimestamp } from '../export-data.js';
import { zavBkPutHandle } from './handle-db.js';
import { hostKeepsFolder, zavBkFolder } from './folders.js';
import { zavBkWriteAll, zavBkPrune } from './write.js';
import { BK_KEYS, hoursMinutes, zavBkSetUI } from './chip.js';
import { readKey, writeKey } from '../web-storage.js';

export const BK_TIMES = Object.freeze({ firstMs: 300000, everyMs: 1800000, savingRetryMs: 120000 });

const saving = () => Boolean(state.saleInProgress || state.creditNoteInProgress);

/** Local date "YYYY-MM-DD". */
export const zavBkToday = () => localDayKey(new Date());

/** A folder can be chosen and written here, and the normal database is in use. */
export function zavBkSupported() {
  const picker = hostKeepsFolder() || typeof globalThis.showDirectoryPicker === 'function';
  return picker && state.storageMode === 'indexeddb';
}

/** The folder backup can run now: supported here and a folder chosen. */
export async function zavBkReady() {
  return zavBkSupported() && Boolean(await zavBkFolder().catch(() => null));
}

/** Puts the chip in the state the stored facts give. */
export async function zavBkRefreshChip() {
  if (!zavBkSupported()) return zavBkSetUI('manual');
  const folder = await zavBkFolder().catch(() => null);
  if (!folder) return zavBkSetUI('setup');
  const error = readKey(BK_KEYS.error);
  if (error) return zavBkSetUI('error', error);
  if (readKey(BK_KEYS.lastDay) === zavBkToday()) return zavBkSetUI('ok', hoursMinutes(readKey(BK_KEYS.lastIso)));
  const granted = await folder.allowed(false).catch(() => false);
  return zavBkSetUI(granted ? 'pending' : 'resume');
}

const message = (err) => err?.message || String(err);

/** One backup attempt; resolves true when a file was written. */
export async function zavBkAuto(manual = false) {
  if (safetyFlags._zavBkBusy) return false;
  if (!zavBkSupported()) {
    zavBkSetUI('manual');
    return false;
  }
  const today = zavBkToday();
  if (!manual && readKey(BK_KEYS.lastDay) === today) {
    await zavBkRefreshChip();
    return false;
  }
  const folder = await zavBkFolder();
  if (!folder) {
    zavBkSetUI('setup');
    return false;
  }
  if (!(await folder.allowed(manual).catch(() => false))) {
    zavBkSetUI('resume');
    return false;
  }
  if (!manual && saving()) {
    setTimeout(() => zavBkAuto(false), BK_TIMES.savingRetryMs);
    return false;
  }
  safetyFlags._zavBkBusy = true;
  zavBkSetUI('run');
  try {
    await zavBkWriteAll(folder, today);
    try {
      await zavBkPrune(folder, KEEP_DAILY);
    } catch (err) {
      console.error('Backup prune failed', err);
    }
    const iso = new Date().toISOString();
    writeKey(BK_KEYS.lastDay, today);
    writeKey(BK_KEYS.lastIso, iso);
    writeKey(BK_KEYS.error, null);
    try {
      await recordBackupTimestamp();
    } catch (err) {
      console.error('Last backup time not stamped:', err);
    }
    safetyFlags._zavBkBusy = false;
    zavBkSetUI('ok', hoursMinutes(iso));
    return true;
  } catch (err) {
    safetyFlags._zavBkBusy = false;
    writeKey(BK_KEYS.error, message(err));
    zavBkSetUI('error', message(err));
    // Told through the bus: a failed toast must not turn into a second failure here.
    emit(EVENTS.notice, 'Automatic backup failed:\n' + message(err), 'danger', 9000);
    return false;
  }
}

const inFrame = () => {
  try {
    return globalThis.top !== globalThis.self;
  } catch {
    return true;
  }
};

// The folder's name once chosen, or null when the user cancelled.
async function pickFolder() {
  if (hostKeepsFolder()) {
    const s = globalThis.ZAVStorage;
    return s.chooseBackupFolder() ? s.backupFolderName() : null;
  }
  try {
    const dir = await globalThis.showDirectoryPicker({ mode: 'readwrite', id: 'zav-backups' });
    await zavBkPutHandle(dir);
    return dir.name;
  } catch (err) {
    if (err?.name === 'AbortError') return null;
    throw err;
  }
}

/** Lets an administrator choose the backup folder, then backs up at once. */
export async function zavBkChooseFolder() {
  if (!zavRequireAdmin()) return false;
  if (!zavBkSupported()) {
    zavToast(
      'Automatic backup needs Chrome or Edge on a computer.\nUse Export Data for manual backups on this device.',
      'warning',
      7000,
    );
    return false;
  }
  if (!hostKeepsFolder() && inFrame()) {
    zavToast(
      'Backup folder cannot be chosen inside an embedded page.\nOpen the POS directly in its own browser tab, then try again.',
      'warning',
      9000,
    );
    return false;
  }
  let name;
  try {
    name = await pickFolder();
  } catch (err) {
    zavToast('Could not set backup folder:\n' + message(err), 'danger', 7000);
    return false;
  }
  if (name === null) return false;
  writeKey(BK_KEYS.lastDay, null);
  writeKey(BK_KEYS.error, null);
  zavToast('Backup folder set: ' + name + '\nFirst backup is starting now.', 'success', 4500);
  return zavBkAuto(true);
}

/** The header chip: Export Data where there is no folder backup, else the folder or a backup now. */
export async function zavBkChipClick() {
  if (!zavBkSupported()) return exportDatabase();
  const folder = await zavBkFolder().catch(() => null);
  if (!folder || readKey(BK_KEYS.error)) return zavBkChooseFolder();
  return zavBkAuto(true);
}

let started = false;

/** After sign-in, once: the chip now, the first attempt in 5 minutes, then every 30. */
export function zavBkStart() {
  if (started) return;
  started = true;
  const refresh = () => zavBkRefreshChip().catch((err) => console.error('Backup chip not shown:', err));
  refresh();
  on(EVENTS.storageMode, refresh);
  const attempt = () => zavBkAuto(false).catch((err) => console.error('Automatic backup failed:', err));
  setTimeout(attempt, BK_TIMES.firstMs);
  setInterval(attempt, BK_TIMES.everyMs);
}
