// Publishing the catalogue, customers and offers to the cloud store: only
// rows changed since the last publication of this page life go out, records
// deleted here are deactivated there (never deleted), one run at a time.
import { state } from '../store/state.js';
import { playSound } from '../shell/sound.js';
import { zavAlert } from '../shell/toast.js';
import { refreshAllData } from '../backoffice/settings/index.js';
import { getTenantId, isTenantBound, soRequest, tenantFilter } from './cloud-request.js';
import { buildTables, changesOf, chunks, unknownSecret } from './publish-rows.js';
import { updateAutoSyncUI, noteSyncTime } from './sync-status.js';

export const PUBLISH_TIMES = Object.freeze({
  upsertChunk: 500,
  deactivateChunk: 150,
  firstRunMs: 3000,
  periodMs: 600000,
  reconnectMs: 1000,
  returnCooldownMs: 300000,
  debounceMs: 4000,
  changeGapMs: 30000,
  busyRetryMs: 5000,
  keepAliveMs: 21600000,
});

const run = { running: false, firstDone: false, lastRun: 0 };
const signatures = new Map([
  ['products_cloud', new Map()],
  ['customers_cloud', new Map()],
  ['lto_cloud', new Map()],
]);
// Page life only: the published hash changes after a reload, which is fine
// since nobody can sign in with it anyway.
const secrets = new Map();
const secretFor = (c) => {
  if (!secrets.has(c.id)) secrets.set(c.id, unknownSecret());
  return secrets.get(c.id);
};

export const isPublishing = () => run.running;

// Everything goes out again, and cloud rows without a record here are
// deactivated: the next run is a first one (another tenant id, a manual run).
export function forgetPublished() {
  for (const map of signatures.values()) map.clear();
  run.firstDone = false;
}

async function upsert(table, rows) {
  for (const part of chunks(rows, PUBLISH_TIMES.upsertChunk)) {
    const res = await soRequest(table, 'POST', part, 'resolution=merge-duplicates');
    if (!res.ok) throw new Error(`${table} sync error ${res.status}`);
  }
}

async function deactivate(table, keys, body) {
  for (const part of chunks(keys, PUBLISH_TIMES.deactivateChunk)) {
    const res = await soRequest(
      `${table}?${tenantFilter()}&id=in.(${part.join(',')})`,
      'PATCH',
      body,
      'return=minimal',
    );
    if (!res.ok) throw new Error(`${table} deactivate error ${res.status}`);
  }
}

async function cloudKeys(table) {
  const res = await soRequest(`${table}?${tenantFilter()}&select=id`);
  if (!res.ok) throw new Error(`${table} sync error ${res.status}`);
  const rows = await res.json();
  return Array.isArray(rows) ? rows.map((r) => Number(r.id)).filter(Number.isFinite) : [];
}

/** One publication; `silent` is the automatic form, false the "Sync Now" one. */
export async function autoSyncAll(silent) {
  if (run.running) return;
  if (!navigator.onLine) {
    updateAutoSyncUI('offline');
    return;
  }
  if (!(await isTenantBound(!silent))) {
    if (!silent) updateAutoSyncUI('offline', '⏸️ Sync paused — Self Orders app not yet connected');
    return;
  }
  if (run.running) return;
  if (!silent) forgetPublished();
  run.running = true;
  updateAutoSyncUI('syncing');
  try {
    // Read fresh: another tab may have written since this one cached its lists.
    await refreshAllData(true);
    const tenant = getTenantId();
    const now = new Date().toISOString();
    const tables = buildTables(
      { products: state.productsList, customers: state.customersList, promos: state.ltoPromos },
      tenant,
      secretFor,
      now,
    );
    const plans = tables.map((t) => ({ ...t, ...changesOf(t.rows, signatures.get(t.table), now) }));
    if (!run.firstDone) {
      for (const plan of plans) {
        const local = new Set(plan.rows.map((r) => r.id));
        const extra = (await cloudKeys(plan.table)).filter((id) => !local.has(id) && !plan.gone.includes(id));
        plan.gone.push(...extra);
      }
    }
    for (const plan of plans) {
      await upsert(plan.table, plan.send);
      await deactivate(plan.table, plan.gone, plan.off);
    }
    for (const plan of plans) signatures.set(plan.table, plan.next);
    run.firstDone = true;
    run.lastRun = Date.now();
    noteSyncTime(run.lastRun);
    const [p, c, l] = plans.map((x) => x.send.length);
    updateAutoSyncUI('online', `✅ Synced changes: ${p} product(s), ${c} customer(s), ${l} promo(s)`);
    if (!silent) playSound('success');
  } catch (err) {
    console.warn('Auto-sync failed:', err);
    updateAutoSyncUI('error', `❌ Auto-sync failed: ${err?.message || err}`);
    if (!silent) playSound('error');
  } finally {
    run.running = false;
  }
}

/** The "Sync Now" button. */
export async function manualSyncNow() {
  if (!(await isTenantBound(true))) {
    updateAutoSyncUI('offline', '⏸️ Sync blocked — Self Orders app has not been connected yet.');
    playSound('warning');
    zavAlert(
      '⚠️ SYNC BLOCKED\n\nThe Self Orders app has not been opened/connected for this business yet.\n\n' +
        'Please open the ZAV SELF ORDERS app at least once to activate syncing.\n\nTenant ID: ' +
        getTenantId(),
    );
    return;
  }
  await autoSyncAll(false);
}
