// Background timers that start-up schedules. Each job belongs to its own
// module; a timer whose job does not exist simply finds nothing to run.
import { state } from '../store/state.js';
import { callFacility, facility } from '../lib/hooks.js';
import { emit, EVENTS } from '../lib/events.js';
import { normalizeLtoExpiry } from '../store/promotions.js';

const ZAV_TIMERS = Object.freeze({
  archiveFirstMs: 45 * 1000,
  archiveRetryMs: 60 * 1000,
  slimFirstMs: 8 * 60 * 1000,
  slimEveryMs: 30 * 60 * 1000,
  promoWatchMs: 60 * 1000,
});

const saving = () => Boolean(state.saleInProgress || state.creditNoteInProgress);
const archiving = () => Boolean(globalThis._zavBgArchiveRunning);

/**
 * Background archive: once, 45 s after start; waits 60 s more while a save
 * runs. The archive module's own scheduler is used when it has one; else
 * this one runs `runAutoArchive` and holds `_zavBgArchiveRunning` meanwhile,
 * the mark the slimming check waits on.
 */
export function scheduleBackgroundArchive(delay = ZAV_TIMERS.archiveFirstMs) {
  const own = facility('zavScheduleBackgroundArchive');
  if (own) {
    try {
      own(delay);
    } catch (err) {
      console.error('Background archive failed:', err);
    }
    return;
  }
  setTimeout(() => runBackgroundArchive(), delay);
}

async function runBackgroundArchive() {
  if (archiving() || !facility('runAutoArchive')) return;
  if (saving()) {
    setTimeout(() => runBackgroundArchive(), ZAV_TIMERS.archiveRetryMs);
    return;
  }
  globalThis._zavBgArchiveRunning = true;
  try {
    await callFacility('runAutoArchive');
  } catch (err) {
    console.error('Background archive failed:', err);
  } finally {
    globalThis._zavBgArchiveRunning = false;
  }
}

/**
 * Slimming check: 8 minutes after start, then 30 minutes after each check
 * ended. `zavScheduleSlim` is one check (it keeps to once per calendar day
 * and sets no timer of its own).
 */
export function scheduleSlimmingCheck(delay = ZAV_TIMERS.slimFirstMs) {
  setTimeout(async () => {
    try {
      if (!saving() && !archiving()) await callFacility('zavScheduleSlim');
    } catch (err) {
      console.error('Slimming check failed:', err);
    }
    scheduleSlimmingCheck(ZAV_TIMERS.slimEveryMs);
  }, delay);
}

/** Every 60 s: re-derive promotion status; what shows them hears when one changed. */
export function startPromoExpiryWatcher() {
  return setInterval(async () => {
    try {
      if (await normalizeLtoExpiry(true)) emit(EVENTS.offersChanged);
    } catch (err) {
      console.error('Promotion expiry check failed:', err);
    }
  }, ZAV_TIMERS.promoWatchMs);
}
