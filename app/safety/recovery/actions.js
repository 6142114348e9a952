// What the user does with live recovery: start it, choose the folder, save
// now, turn it off and on.
import { showRedWarning } from '../../shell/confirm.js';
import { zavToast } from '../../shell/toast.js';
import { KEYS, rcDisabled, rcState, rcSupported, resetFolderFlags } from './rc-state.js';
import { writeKey } from '../web-storage.js';
import { cancelTimers, refreshStatus, zavRcNotify, zavRcWrite } from './scheduler.js';

const REPLACE_FOLDER =
  '⚠️ REPLACE THE RECOVERY FOLDER?\nLive Recovery was paused because the recovery folder does not match this app.\n' +
  'Continuing will REPLACE the recovery folder contents with the current app data.\nContinue?';
const TURN_OFF =
  '⚠️ TURN OFF LIVE RECOVERY\nNo recovery file will be saved automatically until you turn it on again.\n' +
  'Make sure you have another backup of your data.\nContinue?';

function activate() {
  rcState.bridge = true;
  rcState.status = 'active';
  rcState.pending = true;
  refreshStatus();
  zavRcNotify();
}

/** Starts live recovery (at load and after sign-in). */
export function zavRcInit() {
  if (rcDisabled()) {
    rcState.status = 'inactive';
    refreshStatus();
    return;
  }
  if (rcSupported() && !rcState.bridge) activate();
  else refreshStatus();
}

/** Choose the recovery folder through the host's picker. */
export function zavRcConnect() {
  if (!rcSupported()) {
    zavToast(
      'Live Recovery is not supported on this browser/device.\nUse Chrome/Edge on desktop, or rebuild the APK with the ZAVStorage native bridge.',
      'warning',
      9000,
    );
    return;
  }
  try {
    const answer = globalThis.ZAVStorage.chooseRecoveryFolder?.();
    if (answer === true || answer === 'true' || answer === undefined) {
      // Another folder is a folder checked afresh.
      resetFolderFlags();
      rcState.bridge = false;
      activate();
    }
  } catch (err) {
    zavToast('Recovery folder selection failed:\n' + (err?.message || err), 'danger', 7000);
  }
}

/** Save at once; a folder the guard paused is replaced only after the user agrees. */
export async function zavRcSaveNow() {
  if (rcState.blocked) {
    if (!(await showRedWarning(REPLACE_FOLDER))) return;
    rcState.force = true;
    rcState.blocked = false;
    rcState.folderChecked = false;
  }
  if (rcState.status === 'inactive' && rcSupported() && !rcDisabled()) rcState.status = 'active';
  rcState.pending = true;
  rcState.lastEnd = 0;
  await zavRcWrite();
}

/** Turns live recovery off (after confirming) or on again. */
export async function zavRcToggleEnabled() {
  if (!rcDisabled()) {
    if (!(await showRedWarning(TURN_OFF))) return;
    writeKey(KEYS.disabled, '1');
    cancelTimers();
    rcState.status = 'inactive';
    rcState.bridge = false;
    refreshStatus();
    zavToast('Live Recovery is turned OFF.', 'warning', 5000);
    return;
  }
  writeKey(KEYS.disabled, '0');
  zavRcInit();
  zavToast('Live Recovery is turned ON.', 'success', 4000);
}
