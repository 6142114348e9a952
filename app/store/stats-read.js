// What the period statistics read: the invoices dated in a range plus the
// few outside it that can change its figures, found through the derived
// keys of stats-keys.js, in batches so that memory stays flat.
import { zavBatchEach, zavIndexKeys, zavGetEach } from './db-batch.js';
import { zavDateSpec } from '../lib/ranges.js';
import { STAT_KEYS, OWING_KEY, DAY_KEYS } from '../lib/stats-keys.js';

/**
 * Calls `fn(invoices)` with batches of whole invoices, each invoice once:
 * every invoice dated in [from, to] (both empty: the whole store), then
 * those dated outside it with a side payment on a day inside it, and with
 * `owing` also those outside it that still owe. An invoice dated outside a
 * range adds to its figures only through such a payment, so the statistics
 * themselves leave the owing ones out.
 */
export async function zavEachStatsSale(from, to, fn, { owing = false } = {}) {
  const spec = zavDateSpec(from, to);
  if (!spec) {
    await zavBatchEach('sales', null, null, fn);
    return;
  }
  const seen = new Set();
  await zavBatchEach('sales', 'date', spec, (batch) => {
    for (const inv of batch) seen.add(inv.id);
    fn(batch);
  });
  const unseen = (key) => {
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  };
  if (owing) {
    await zavBatchEach('sales', STAT_KEYS, { eq: OWING_KEY }, (batch) => {
      const outside = batch.filter((inv) => unseen(inv.id));
      if (outside.length) fn(outside);
    });
  }
  // Day entries only: an open end of the range must not take in the owing mark.
  const days = { lo: spec.lo ?? DAY_KEYS.lo, hi: spec.hi ?? DAY_KEYS.hi };
  const paid = (await zavIndexKeys('sales', STAT_KEYS, days)).filter(unseen);
  await zavGetEach('sales', paid, fn);
}
