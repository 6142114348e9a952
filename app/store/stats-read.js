// What the period statistics read: the invoices dated in a range plus the
// few outside it that can change its figures, found through the derived
// keys of stats-keys.js, in batches so that memory stays flat. They read the
// slim copies of the invoices, which carry every field the figures use.
import { zavBatchEach, zavIndexKeys, zavGetEach, zavGetAllIn, zavInParallel } from './db-batch.js';
import { state } from './state.js';
import { zavGetAllDated } from './key-order.js';
import { isFallbackMode } from './db.js';
import { SLIM_STORE } from './db-derived.js';
import { zavDateSpec, zavSpecToRange, dayList } from '../lib/ranges.js';
import { STAT_KEYS, OWING_KEY, DAY_KEYS } from '../lib/stats-keys.js';

/** The store to read invoices from when lines are not needed: the slim copies, when the database has them. */
export function slimSalesStore() {
  return !isFallbackMode() && state.db?.objectStoreNames?.contains(SLIM_STORE) ? SLIM_STORE : 'sales';
}

// Longer ranges are walked in batches instead of a day at a time.
const MAX_DAYS = 3700;

/**
 * Calls `fn(invoices)` with batches of slim invoices (whole ones in
 * fallback mode), each invoice once and in no set order: every invoice dated
 * in [from, to] (both empty: the whole store), those dated outside it with a
 * side payment on a day inside it, and with `owing` also those outside it
 * that still owe. An invoice dated outside a range adds to its figures only
 * through such a payment, so the statistics themselves leave the owing ones
 * out.
 */
export async function zavEachStatsSale(from, to, fn, { owing = false } = {}) {
  const spec = zavDateSpec(from, to);
  const store = slimSalesStore();
  if (!spec) {
    await zavBatchEach(store, null, null, fn);
    return;
  }
  const seen = new Set();
  const fresh = (batch) => {
    const out = batch.filter((inv) => inv && !seen.has(inv.id) && seen.add(inv.id));
    if (out.length) fn(out);
  };
  const unseen = (key) => !seen.has(key);
  const days = isFallbackMode() ? null : dayList(from, to, MAX_DAYS);
  if (days) {
    // A day at a time, several under way: the invoices of the day and those paid on it.
    await zavInParallel(
      days.flatMap((day) => [
        () => zavGetAllDated(store, zavSpecToRange(zavDateSpec(day, day))).then(fresh),
        () => zavGetAllIn(store, STAT_KEYS, day).then(fresh),
      ]),
    );
  } else {
    await zavBatchEach(store, 'date', spec, fresh);
    // Day entries only: an open end of the range must not take in the owing mark.
    const paidOn = { lo: from || DAY_KEYS.lo, hi: to ? to + '\uffff' : DAY_KEYS.hi };
    await zavGetEach(store, (await zavIndexKeys(store, STAT_KEYS, paidOn)).filter(unseen), fresh);
  }
  if (owing) {
    await zavGetEach(store, (await zavIndexKeys(store, STAT_KEYS, { eq: OWING_KEY })).filter(unseen), fresh);
  }
}
