// Period statistics and dashboard candles, read from the database. The
// figures themselves are computed in stats-period.js.

import { state } from './state.js';
import { dbTx } from './db.js';
import { zavLoadCreditNotesRange } from './db-read.js';
import { zavBatchEach } from './db-batch.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { periodStats, periodFold } from '../lib/stats-period.js';
import { zavEachStatsSale, slimSalesStore } from './stats-read.js';

async function loadSummaries() {
  try {
    return await dbTx('archived_summaries', 'readonly', (s) => s.getAll());
  } catch (err) {
    console.warn('Archived summaries not read; using the cached list:', err);
    return state.archivedSummaries || [];
  }
}

/**
 * The statistics of `branch` over [from, to] ("YYYY-MM-DD" or empty).
 * `sales` null reads the invoices that matter from the store in batches and
 * folds them without keeping them: the result then has no `filtered` and
 * `branchSales` lists; `options.onInvoice(invoice)` sees each invoice read,
 * for a screen that needs more of the same pass. `options.loadCreditNotes(from,
 * to)` and `options.summaries` replace the database reads. `archivedLeftOut`
 * names the archived months only partly inside the range, which are not counted.
 */
export async function getAlignedPeriodStats(sales, customers, from, to, branch, options = {}) {
  const who = branch ?? state.currentBranch;
  const loadCreditNotes = options.loadCreditNotes || zavLoadCreditNotesRange;
  let creditNotes = [];
  try {
    creditNotes = await loadCreditNotes(from, to);
  } catch (err) {
    console.error('CN stats error:', err);
    creditNotes = [];
  }
  const summaries = options.summaries || (await loadSummaries());
  if (sales !== null && sales !== undefined) {
    return periodStats({ sales, customers, from, to, branch: who, creditNotes, summaries });
  }
  const fold = periodFold({ from, to, branch: who });
  const seen = options.onInvoice;
  await zavEachStatsSale(from, to, (batch) => {
    for (const inv of batch) {
      fold.add(inv);
      if (seen) seen(inv);
    }
  });
  return fold.finish({ customers, creditNotes, summaries });
}

const timeOf = (v) => (v instanceof Date ? v.getTime() : typeof v === 'number' ? v : Date.parse(v));

/**
 * Ten candles for the dashboard: each bucket {start, end} of the timeframe
 * (`options.buckets`, from the dashboard's timeframe) gets the `sales`,
 * `profit`, `credit` and `count` of the branch's non-reversed invoices in
 * [start, end). Invoices are streamed, not kept.
 */
export async function zavChartBuckets(timeframe, branch = state.currentBranch, options = {}) {
  const buckets = (options.buckets || []).map((b) => ({ ...b, sales: 0, profit: 0, credit: 0, count: 0 }));
  if (buckets.length === 0) return buckets;
  const bounds = buckets.map((b) => [timeOf(b.start), timeOf(b.end)]);
  const first = Math.min(...bounds.map(([s]) => s));
  if (!Number.isFinite(first)) return buckets;
  const add = (inv) => {
    if (!inv || inv.isReversed || inv.branch !== branch) return;
    const t = Date.parse(inv.date);
    if (Number.isNaN(t)) return;
    const i = bounds.findIndex(([s, e]) => s <= t && t < e);
    if (i < 0) return;
    const b = buckets[i];
    b.sales = round2(b.sales + safeFloat(inv.totalPayable));
    b.profit = round2(b.profit + safeFloat(inv.profit));
    b.credit = round2(b.credit + safeFloat(inv.creditAdded));
    b.count += 1;
  };
  await zavBatchEach(slimSalesStore(), 'date', { lo: new Date(first).toISOString() }, (batch) => batch.forEach(add));
  return buckets;
}
