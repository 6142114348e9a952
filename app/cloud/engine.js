// When publishing runs: after sign-in, every 10 minutes, when the network is
// back, when the user returns to the window, and a few seconds after a change
// of products, customers or offers. Also the cloud store's keep-alive.
import { state } from '../store/state.js';
import { cloudConfigured, isTenantBound, soRequest } from './cloud-request.js';
import { autoSyncAll, isPublishing, PUBLISH_TIMES as T } from './publish.js';
import { updateAutoSyncUI } from './sync-status.js';

const CHANGE_STORES = new Set(['products', 'customers', 'lto']);
const engine = { started: false, pending: false, timer: 0, lastChangeRun: 0, lastReturn: 0 };

async function scheduledRun() {
  if (!navigator.onLine) return;
  if (await isTenantBound(true)) await autoSyncAll(true);
  else updateAutoSyncUI('bound-waiting', '⏸️ Waiting for Self Orders app to connect...');
}

function keepAlive() {
  if (!navigator.onLine || !cloudConfigured()) return;
  soRequest('products_cloud?select=id&limit=1').catch(() => {});
}

/** Starts the triggers, once per page life. */
export function startAutoSyncEngine() {
  if (engine.started) return;
  engine.started = true;
  const report = (err) => console.warn('Auto-sync run failed:', err);
  const later = (fn, ms) => setTimeout(() => fn().catch(report), ms);
  if (navigator.onLine) later(scheduledRun, T.firstRunMs);
  setInterval(() => scheduledRun().catch(report), T.periodMs);
  window.addEventListener('online', () => {
    updateAutoSyncUI('online');
    later(() => autoSyncAll(true), T.reconnectMs);
  });
  window.addEventListener('offline', () => updateAutoSyncUI('offline'));
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || !navigator.onLine) return;
    if (Date.now() - engine.lastReturn <= T.returnCooldownMs) return;
    engine.lastReturn = Date.now();
    autoSyncAll(true).catch(report);
  });
  window.addEventListener('focus', () => {
    if (!navigator.onLine || Date.now() - engine.lastReturn <= T.returnCooldownMs) return;
    engine.lastReturn = Date.now();
    autoSyncAll(true).catch(report);
  });
  updateAutoSyncUI(navigator.onLine ? 'online' : 'offline');
  setInterval(keepAlive, T.keepAliveMs);
}

/** A change-driven run, when its timer fires. */
export async function zavSoRunChangeSync() {
  engine.timer = 0;
  if (!engine.pending || !navigator.onLine) return;
  if (state.saleInProgress || state.creditNoteInProgress || isPublishing()) {
    engine.timer = setTimeout(() => zavSoRunChangeSync().catch(() => {}), T.busyRetryMs);
    return;
  }
  engine.pending = false;
  engine.lastChangeRun = Date.now();
  await autoSyncAll(true);
}

/** Told of every write; products, customers and offers publish soon after. */
export function zavSoNotifyChange(storeName) {
  const names = Array.isArray(storeName) ? storeName : [storeName];
  if (!engine.started || !names.some((n) => CHANGE_STORES.has(n))) return;
  engine.pending = true;
  clearTimeout(engine.timer);
  const wait = Math.max(T.debounceMs, engine.lastChangeRun + T.changeGapMs - Date.now());
  engine.timer = setTimeout(() => zavSoRunChangeSync().catch(() => {}), wait);
}
