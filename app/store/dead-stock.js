// Data for the dashboard's dead-stock card: each product's latest sale and
// each product name's first stock in. Built incrementally across sessions
// (only records added since the last scan are read) and in small batches so
// sales can still be committed while it runs.

import { zavDsReadBatch, zavDsMaxKey } from './db-read.js';
import { zavCached } from './cache.js';
import { emit, EVENTS } from '../lib/events.js';

export const DS_STATE_KEY = 'zav_ds_v2';
const DS_BATCH = 1500;
const DS_PAUSE_MS = 30;
const SAVE_EVERY_BATCHES = 20;
const FIRST_BUILD_TOAST =
  'Dead stock is being calculated in the background (first time only).\n' +
  'You can keep working; it will appear when ready.';

let memoryState = null;
let buildQueue = Promise.resolve();

const emptyState = () => ({
  lastSaleId: null,
  lastSaleDate: null,
  lastLogId: null,
  last: {},
  first: {},
  built: false,
});

const sleep = (ms) =>
  new Promise((resolve) => {
    setTimeout(resolve, ms);
  });

/** The scan's collaborators; tests replace them. */
const defaults = () => ({
  storage: globalThis.localStorage,
  readBatch: zavDsReadBatch,
  maxKey: zavDsMaxKey,
  pause: sleep,
  onFirstBuild() {
    emit(EVENTS.deadStockPending);
    emit(EVENTS.notice, FIRST_BUILD_TOAST, 'info', 9000);
  },
});

function loadState(storage) {
  if (memoryState) return memoryState;
  let saved = null;
  try {
    saved = JSON.parse(storage?.getItem(DS_STATE_KEY) || 'null');
  } catch {
    saved = null;
  }
  // Keys that are not numbers could never be read past: start over instead.
  const key = (k) => k === null || k === undefined || Number.isFinite(k);
  const ok =
    saved &&
    typeof saved === 'object' &&
    saved.last &&
    typeof saved.last === 'object' &&
    saved.first &&
    typeof saved.first === 'object' &&
    key(saved.lastSaleId) &&
    key(saved.lastLogId);
  return ok ? { ...emptyState(), ...saved } : emptyState();
}

function saveState(storage, scan) {
  try {
    storage?.setItem(DS_STATE_KEY, JSON.stringify(scan));
  } catch {
    /* full storage: the state stays in memory */
  }
}

// A restored backup can hold other invoices under the same keys: the state
// is only trusted while its last invoice is still the one it read.
async function belongsToThisDatabase(scan, env) {
  if (scan.lastSaleId === null || scan.lastSaleId === undefined) return true;
  const highest = await env.maxKey('sales');
  if (highest < scan.lastSaleId) return false;
  const [rec] = await env.readBatch('sales', scan.lastSaleId - 1, 1);
  return !(rec && rec.id === scan.lastSaleId && rec.date !== scan.lastSaleDate);
}

// Reads a store in key batches after `afterKey`; `visit(batch)` per batch.
async function scanStore(store, afterKey, visit, env, onSave) {
  let after = afterKey;
  let batches = 0;
  for (;;) {
    const batch = await env.readBatch(store, after, DS_BATCH);
    if (batch.length > 0) {
      visit(batch);
      after = batch[batch.length - 1].id;
    }
    batches += 1;
    if (batches % SAVE_EVERY_BATCHES === 0) onSave();
    if (batch.length < DS_BATCH) return;
    await env.pause(DS_PAUSE_MS);
  }
}

async function build(env) {
  let scan = loadState(env.storage);
  if (!(await belongsToThisDatabase(scan, env))) {
    try {
      env.storage?.removeItem(DS_STATE_KEY);
    } catch {
      /* nothing stored */
    }
    scan = emptyState();
  }
  memoryState = scan;
  if (!scan.built) env.onFirstBuild();
  const save = () => saveState(env.storage, scan);

  await scanStore(
    'sales',
    scan.lastSaleId,
    (batch) => {
      for (const inv of batch) {
        if (inv.isReversed || !Array.isArray(inv.items) || inv.items.length === 0) continue;
        const t = Date.parse(inv.date);
        if (Number.isNaN(t)) continue;
        for (const line of inv.items) {
          const id = line?.product?.id;
          if (id === null || id === undefined) continue;
          if (!(scan.last[id] >= t)) scan.last[id] = t;
        }
      }
      const tail = batch[batch.length - 1];
      scan.lastSaleId = tail.id;
      scan.lastSaleDate = tail.date;
    },
    env,
    save,
  );

  await scanStore(
    'inventory_logs',
    scan.lastLogId,
    (batch) => {
      for (const log of batch) {
        if (log.type !== 'ADJUST_ADD' || !log.product) continue;
        const t = Date.parse(log.date);
        if (Number.isNaN(t)) continue;
        if (!(scan.first[log.product] <= t)) scan.first[log.product] = t;
      }
      scan.lastLogId = batch[batch.length - 1].id;
    },
    env,
    save,
  );

  scan.built = true;
  save();
  const numericKey = (k) => (/^\d+$/.test(k) ? Number(k) : k);
  return {
    sales: Object.entries(scan.last).map(([id, t]) => ({ date: new Date(t).toISOString(), lite: [[numericKey(id)]] })),
    logs: Object.entries(scan.first).map(([product, t]) => ({
      type: 'ADJUST_ADD',
      product,
      date: new Date(t).toISOString(),
    })),
  };
}

/**
 * {sales, logs} for the dead-stock card: one entry per product with its
 * latest sale, one per product name with its first stock in. The result is
 * kept 15 minutes (dropped by writes to sales or stock logs); concurrent
 * callers share one build.
 */
export function zavGetDeadStockData(overrides = {}) {
  const env = { ...defaults(), ...overrides };
  return zavCached('deadstock', () => {
    // A write can drop the cache while a scan runs; the next scan then waits
    // for it, so two never move the same state at once.
    const run = buildQueue.then(() => build(env));
    buildQueue = run.catch(() => {});
    return run;
  });
}

/** Forgets the in-memory scan state (the stored one is read again). */
export function zavDsForgetState() {
  memoryState = null;
}
