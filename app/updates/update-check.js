// The periodic update check: reads the manifest named in the settings and
// offers a newer installer. It runs on the desktop hosts and Android only,
// never during a sale, and swallows every error: the next check tries again.
import { state } from '../store/state.js';
import { APP_VERSION } from '../lib/version.js';
import { getSettingsRecord } from '../backoffice/settings/index.js';
import { updateKind, manifestUrlFor, offerFrom, readSnooze } from './update-offer.js';
import { zavShowApkUpdate, DIALOG_ID } from './update-dialog.js';

export const UPDATE_TIMES = Object.freeze({
  firstMs: 5000,
  everyMs: 21600000,
  afterOnlineMs: 3000,
  notSignedInMs: 4000,
  busyMs: 120000,
  fetchLimitMs: 10000,
});

const check = { running: false, retry: null, started: false };

function retryIn(ms) {
  if (check.retry) return;
  check.retry = setTimeout(() => {
    check.retry = null;
    zavCheckApkUpdate();
  }, ms);
}

/** The manifest URL setting ("" when none is set). */
export async function updateManifestSetting() {
  const rec = await getSettingsRecord();
  return typeof rec?.updateManifestUrl === 'string' ? rec.updateManifestUrl.trim() : '';
}

async function fetchManifest(url) {
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), UPDATE_TIMES.fetchLimitMs);
  try {
    const sep = url.includes('?') ? '&' : '?';
    const res = await fetch(`${url}${sep}t=${Date.now()}`, { cache: 'no-store', signal: ctl.signal });
    if (!res.ok) return { ok: false };
    return { ok: true, manifest: await res.json() };
  } finally {
    clearTimeout(timer);
  }
}

/** One update check; resolves when it has offered an update or stopped. */
export async function zavCheckApkUpdate() {
  const kind = updateKind(window.ZAVStorage, navigator.userAgent);
  if (!kind || navigator.onLine === false || check.running || document.getElementById(DIALOG_ID)) return;
  if (!state.currentUser) return retryIn(UPDATE_TIMES.notSignedInMs);
  if (state.saleInProgress || state.creditNoteInProgress) return retryIn(UPDATE_TIMES.busyMs);
  check.running = true;
  try {
    const setting = await updateManifestSetting();
    if (!setting) return;
    const manifestUrl = manifestUrlFor(setting, kind);
    const reply = await fetchManifest(manifestUrl);
    const out = offerFrom(reply, {
      kind,
      manifestUrl,
      appVersion: APP_VERSION,
      now: Date.now(),
      snooze: readSnooze(localStorage),
    });
    if (out.offer && !document.getElementById(DIALOG_ID)) zavShowApkUpdate(out.offer.info, out.offer.url);
  } catch {
    /* offline, refused or a broken manifest: the next check tries again */
  } finally {
    check.running = false;
  }
}

/** Starts the schedule once per page: soon after sign-in, then every 6 hours and after the network returns. */
export function startUpdateChecks() {
  if (check.started) return;
  check.started = true;
  setTimeout(zavCheckApkUpdate, UPDATE_TIMES.firstMs);
  setInterval(zavCheckApkUpdate, UPDATE_TIMES.everyMs);
  window.addEventListener('online', () => setTimeout(zavCheckApkUpdate, UPDATE_TIMES.afterOnlineMs));
}
