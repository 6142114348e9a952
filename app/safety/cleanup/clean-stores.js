// What Clean Up may empty and what it must keep, and the snapshot that
// proves the kept figures did not move. The history list is explicit: a
// store not named here (day sessions, users, ...) is never emptied.
import { round2, safeFloat } from '../../lib/numbers.js';
import { ZAV_RC_STORES } from '../../lib/backup-format.js';
import { dbTx } from '../../store/db.js';
import { dbHasStore, zavRcReadBatch } from '../backup-io.js';

const list = (pairs) => Object.freeze(pairs.map(([store, label]) => Object.freeze({ store, label })));

/** History stores that can be removed, in this order. */
export const ZAV_CLEAN_HIST = list([
  ['sales', 'Invoices'],
  ['credit_notes', 'Credit Notes'],
  ['inventory_logs', 'Stock Logs'],
  ['drafts', 'Drafts'],
  ['trash', 'Recycle Bin'],
  ['archived_summaries', 'Archived Summaries'],
]);

/** Stores that are kept. */
export const ZAV_CLEAN_KEEP = list([
  ['products', 'Products'],
  ['customers', 'Customers'],
  ['suppliers', 'Suppliers'],
  ['settings', 'Settings'],
  ['branches', 'Branches'],
  ['business_names', 'Business Names'],
  ['lto', 'Offers'],
]);

/** The figures walked for the snapshot: store, field summed. */
export const CLEAN_SUMS = Object.freeze([
  ['customers', 'balance'],
  ['products', 'stock'],
  ['suppliers', 'balance'],
]);

const WALK_BATCH = 1000;

async function countOf(store) {
  try {
    return Number(await dbTx(store, 'readonly', (s) => s.count()));
  } catch {
    return -1;
  }
}

async function walkSum(store, field) {
  try {
    let count = 0;
    let sum = 0;
    let after = null;
    for (;;) {
      const batch = await zavRcReadBatch(store, after, WALK_BATCH);
      for (const rec of batch) sum += safeFloat(rec?.[field]);
      count += batch.length;
      if (batch.length < WALK_BATCH) break;
      after = batch[batch.length - 1].id;
    }
    return { count, sum: round2(sum) };
  } catch {
    return { count: -1, sum: -1 };
  }
}

/** Record counts of every backup store there is, and the three walked sums. */
export async function zavCleanSnapshot() {
  const counts = {};
  for (const store of ZAV_RC_STORES) if (dbHasStore(store)) counts[store] = await countOf(store);
  const sums = {};
  for (const [store, field] of CLEAN_SUMS) sums[store] = dbHasStore(store) ? await walkSum(store, field) : null;
  return { counts, sums };
}

/** Same when every count but that of settings and the three sums are equal. */
export function sameSnapshot(a, b) {
  const stores = new Set([...Object.keys(a.counts), ...Object.keys(b.counts)]);
  for (const store of stores) if (store !== 'settings' && a.counts[store] !== b.counts[store]) return false;
  return CLEAN_SUMS.every(
    ([store]) => a.sums[store]?.count === b.sums[store]?.count && a.sums[store]?.sum === b.sums[store]?.sum,
  );
}

/** Counts of the history and kept stores that exist: store -> records. */
export async function cleanCounts() {
  const out = {};
  for (const { store } of [...ZAV_CLEAN_HIST, ...ZAV_CLEAN_KEEP])
    if (dbHasStore(store)) out[store] = await countOf(store);
  return out;
}

/**
 * The result rows, each {label, before, after, good}: the kept figures
 * must not move, each removed store must be empty after.
 */
export function cleanReport(before, after, removed) {
  const sum = (snap, store) => snap.sums[store]?.sum ?? -1;
  const count = (snap, store) => snap.counts[store] ?? -1;
  const kept = (label, b, a) => ({ label, before: b, after: a, good: b === a && b !== -1 });
  const rows = [
    kept('Customers', count(before, 'customers'), count(after, 'customers')),
    kept('Outstanding credit', sum(before, 'customers'), sum(after, 'customers')),
    kept('Products', count(before, 'products'), count(after, 'products')),
    kept('Total stock units', sum(before, 'products'), sum(after, 'products')),
    kept('Suppliers', count(before, 'suppliers'), count(after, 'suppliers')),
    kept('Supplier balances', sum(before, 'suppliers'), sum(after, 'suppliers')),
  ];
  for (const { store, label } of ZAV_CLEAN_KEEP) {
    if (['customers', 'products', 'suppliers'].includes(store) || !(store in before.counts)) continue;
    rows.push(kept(label, count(before, store), count(after, store)));
  }
  for (const { store, label } of ZAV_CLEAN_HIST) {
    if (!removed.includes(store)) continue;
    const a = count(after, store);
    rows.push({ label: label + ' removed', before: count(before, store), after: a, good: a === 0 });
  }
  return rows;
}
