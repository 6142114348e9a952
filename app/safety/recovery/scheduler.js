// When live recovery saves: 2.5 s after the last change, never while a sale,
// a credit note, a backup or a restore is being written, spaced by the last
// save's duration in the one-file mode, and with back-off after failures.
import { state } from '../../store/state.js';
import { zavToast } from '../../shell/toast.js';
import { safetyFlags } from '../busy.js';
import { zavRcWriteStreamed } from '../export.js';
import {
  BUSY_WAIT_MS,
  KEYS,
  ZAV_RC_DEBOUNCE_MS,
  ZAV_RC_MAX_GAP_MS,
  ZAV_RC_RETRY_MS,
  rcDisabled,
  rcState,
  rcSupported,
  zavRcChunkMode,
} from './rc-state.js';
import { readKey, writeKey } from '../web-storage.js';
import { GuardRefusal, zavRcChunkSave } from './chunk-save.js';

const NOT_SET_UP =
  'Live Recovery is not set up yet.\nTap the Recovery chip and choose a folder to start automatic backups.';

let showStatus = () => {};

/** Where the status is shown; the display module sets it. */
export function onStatusChange(fn) {
  showStatus = fn;
}

export const refreshStatus = () => showStatus();

function setTimer(ms) {
  clearTimeout(rcState.timer);
  rcState.timer = setTimeout(() => {
    rcState.timer = null;
    zavRcWrite();
  }, ms);
}

export function cancelTimers() {
  clearTimeout(rcState.timer);
  clearTimeout(rcState.retryTimer);
  rcState.timer = null;
  rcState.retryTimer = null;
}

/** A change happened: a save follows once things are quiet for 2.5 s. */
export function zavRcNotify() {
  if (rcDisabled() || !rcSupported() || rcState.status === 'inactive') return;
  rcState.dirtySeq += 1;
  rcState.pending = true;
  if (rcState.writing) return;
  clearTimeout(rcState.retryTimer);
  rcState.retryTimer = null;
  rcState.status = 'pending';
  showStatus();
  setTimer(ZAV_RC_DEBOUNCE_MS);
}

const busyNow = () => safetyFlags._zavBkBusy || state.saleInProgress || state.creditNoteInProgress;

/** The shortest time between two saves after one that took `lastMs` (0 in the small-file mode). */
export const minimumGap = (lastMs) => Math.min(ZAV_RC_MAX_GAP_MS, Math.max(ZAV_RC_DEBOUNCE_MS, 9 * lastMs));

/** The wait before the retry after `failures` failed saves in a row: 15 s doubling, at most 5 minutes. */
export const retryDelay = (failures) => Math.min(ZAV_RC_MAX_GAP_MS, ZAV_RC_RETRY_MS * 2 ** Math.min(failures - 1, 5));

function succeeded(started, seq, chunked) {
  rcState.lastDuration = chunked ? 0 : Date.now() - started;
  rcState.lastEnd = Date.now();
  rcState.failCount = 0;
  rcState.lastSaved = new Date();
  writeKey(KEYS.lastSaved, rcState.lastSaved.toISOString());
  if (rcState.dirtySeq !== seq) {
    rcState.status = 'pending';
    setTimer(ZAV_RC_DEBOUNCE_MS);
  } else {
    rcState.pending = false;
    rcState.status = 'active';
  }
}

function failed(err) {
  rcState.lastEnd = Date.now();
  if (err instanceof GuardRefusal) {
    rcState.status = 'failed';
    rcState.pending = true;
    if (!rcState.guardShown) {
      rcState.guardShown = true;
      zavToast('Live Recovery paused to protect your recovery data:\n' + err.message, 'warning', 14000);
    }
    return;
  }
  if (!rcState.lastSaved && !readKey(KEYS.lastSaved)) {
    rcState.status = 'inactive';
    rcState.pending = false;
    if (!rcState.notSetUpShown) {
      rcState.notSetUpShown = true;
      zavToast(NOT_SET_UP, 'warning', 9000);
    }
    return;
  }
  rcState.status = 'failed';
  rcState.pending = true;
  rcState.failCount += 1;
  const delay = retryDelay(rcState.failCount);
  clearTimeout(rcState.retryTimer);
  rcState.retryTimer = setTimeout(() => {
    rcState.retryTimer = null;
    zavRcWrite();
  }, delay);
  if (rcState.failCount === 1) zavToast('ZAV Recovery save failed:\n' + (err?.message || err), 'danger', 8000);
}

/** One save attempt, unless it must wait (gap, busy) or nothing can be saved here. */
export async function zavRcWrite() {
  if (rcDisabled() || rcState.writing || rcState.halted) return;
  if (rcState.status !== 'inactive') {
    const rest = rcState.lastEnd ? rcState.lastEnd + minimumGap(rcState.lastDuration) - Date.now() : 0;
    if (rest > 250) {
      setTimer(rest);
      return;
    }
    if (busyNow()) {
      setTimer(BUSY_WAIT_MS);
      return;
    }
  }
  if (!rcSupported()) rcState.status = 'inactive';
  if (rcState.status === 'inactive') {
    showStatus();
    return;
  }
  const chunked = zavRcChunkMode();
  rcState.writing = true;
  rcState.status = 'writing';
  showStatus();
  const seq = rcState.dirtySeq;
  const started = Date.now();
  try {
    if (chunked) {
      await zavRcChunkSave((text) => {
        rcState.progress = text;
        showStatus();
      });
    } else {
      await zavRcWriteStreamed();
    }
    succeeded(started, seq, chunked);
  } catch (err) {
    if (err instanceof GuardRefusal) console.warn('[ZAV] Live recovery paused:', err.message);
    else console.error('[ZAV] Live recovery save failed:', err);
    failed(err);
  } finally {
    rcState.writing = false;
    showStatus();
  }
}
