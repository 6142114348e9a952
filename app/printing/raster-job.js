// One raster job at a time through the bridge's btPrint. The host's answer
// arrives through window.zavBtResult and says nothing about which job it is
// for, so a second job is never sent while an earlier one is unanswered: each
// answer then belongs to exactly one job, and an answer that comes after its
// job gave up (or when no job is waiting) changes nothing. Otherwise a late
// answer would end the next receipt's wait with the wrong outcome: a late
// failure sends it to the dialog while the printer prints it too, a late
// success reports a receipt that never printed.

import { emit, EVENTS } from '../lib/events.js';

/** How long a job waits for the host's answer. */
export const ZAV_BT_TIMEOUT_MS = 25000;
const ZAV_BT_TIMEOUT_TEXT = 'Printer did not respond (timed out)';

/** The job whose request the host has not answered yet, or null. */
let unanswered = null;
/** Settles once every job queued so far has been answered or has given up unsent. */
let queueTail = Promise.resolve();

function failToast(message) {
  emit(EVENTS.notice, `Bluetooth print failed:\n${message || 'Unknown error'}`, 'danger', 7000);
}

/**
 * Sends one base64 job through `bridge.btPrint` and resolves with whether
 * the printer took it. Never rejects.
 * @param {{btPrint: (b64: string) => void}} bridge
 */
export function zavSendRasterJob(bridge, base64, { timeoutMs = ZAV_BT_TIMEOUT_MS } = {}) {
  return new Promise((resolve) => {
    const job = { done: false };
    let timer = null;
    const finish = (ok, message) => {
      if (job.done) return;
      job.done = true;
      clearTimeout(timer);
      if (!ok) failToast(message);
      resolve(Boolean(ok));
    };
    // A job that timed out and is still unanswered means a stuck printer:
    // do not queue behind it.
    if (unanswered && unanswered.done) {
      finish(false, ZAV_BT_TIMEOUT_TEXT);
      return;
    }
    timer = setTimeout(() => finish(false, ZAV_BT_TIMEOUT_TEXT), timeoutMs);

    let release;
    const previous = queueTail;
    queueTail = new Promise((r) => {
      release = r;
    });
    previous.then(() => {
      if (job.done) {
        release();
        return;
      } // gave up while waiting its turn
      unanswered = job;
      const answered = () => {
        unanswered = null;
        release();
      };
      // Stays installed until the next job is sent, so a late answer to this
      // job lands here (and only frees the queue) instead of in the next one.
      globalThis.zavBtResult = (ok, message) => {
        answered();
        finish(ok, message);
      };
      try {
        bridge.btPrint(base64);
      } catch (err) {
        answered();
        finish(false, String(err?.message || err));
      }
    });
  });
}

/** Whether a raster job is waiting for the host (for the console and tests). */
export function zavRasterJobPending() {
  return unanswered !== null;
}
