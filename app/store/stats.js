// Period statistics and dashboard candles, read from the database. The
// figures themselves are computed in stats-period.js.

import { state } from './state.js';
import { dbTx } from './db.js';
import { zavLoadCreditNotesRange } from './db-read.js';
import { zavBatchEach } from './db-batch.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { isDayText, localDayBounds, shiftDay } from '../lib/ranges.js';
import { periodStats, periodFold, dayInRange } from '../lib/stats-period.js';
import { reversedLater } from '../lib/reversal.js';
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
  // The credit notes and summaries are read while the invoices are.
  // A note made after its day was closed counts on the next day: the day before is read too.
  const notesFrom = isDayText(from) ? shiftDay(from, -1) : from;
  const notes = Promise.resolve()
    .then(() => loadCreditNotes(notesFrom, to))
    .catch((err) => {
      console.error('CN stats error:', err);
      return [];
    });
  const sums = options.summaries ? Promise.resolve(options.summaries) : loadSummaries();
  if (sales !== null && sales !== undefined) {
    const [creditNotes, summaries] = await Promise.all([notes, sums]);
    return periodStats({ sales, customers, from, to, branch: who, creditNotes, summaries });
  }
  const fold = periodFold({ from, to, branch: who });
  const seen = options.onInvoice;
  const read = zavEachStatsSale(from, to, (batch) => {
    for (const inv of batch) {
      fold.add(inv);
      if (seen) seen(inv);
    }
  });
  const [creditNotes, summaries] = await Promise.all([notes, sums, read]);
  return fold.finish({ customers, creditNotes, summaries });
}

const timeOf = (v) => (v instanceof Date ? v.getTime() : typeof v === 'number' ? v : Date.parse(v));

/**
 * Candles being filled: each bucket {start, end} gets the `sales`, `profit`,
 * `credit` and `count` of the branch's non-reversed invoices in [start, end)
 * that `add` is given; `addNote` takes the profit of the branch's credit
 * notes off theirs, so that a day's profit is the dashboard's "Period
 * Profit" of that day. `first` is the earliest time any bucket covers.
 */
function zavCandles(buckets, branch = state.currentBranch) {
  const filled = (buckets || []).map((b) => ({ ...b, sales: 0, profit: 0, credit: 0, count: 0 }));
  const bounds = filled.map((b) => [timeOf(b.start), timeOf(b.end)]);
  const first = bounds.length ? Math.min(...bounds.map(([s]) => s)) : NaN;
  const bucketOf = (rec) => {
    if (!rec || rec.branch !== branch) return null;
    const t = Date.parse(rec.date);
    return Number.isNaN(t) ? null : filled[bounds.findIndex(([s, e]) => s <= t && t < e)] || null;
  };
  const add = (inv) => {
    // A reversal on a later day leaves the sale on its own day, as the statistics do.
    const b = inv && !(inv.isReversed && !reversedLater(inv)) ? bucketOf(inv) : null;
    if (!b) return;
    b.sales = round2(b.sales + safeFloat(inv.totalPayable));
    b.profit = round2(b.profit + safeFloat(inv.profit));
    b.credit = round2(b.credit + safeFloat(inv.creditAdded));
    b.count += 1;
  };
  const addNote = (cn) => {
    const b = bucketOf(cn);
    if (b) b.profit = round2(b.profit - safeFloat(cn.profit));
  };
  return { buckets: filled, first, add, addNote };
}

/**
 * Candles that the statistics' own read of [from, to] fills as it goes:
 * `feed` takes every invoice that read sees and keeps those dated in the
 * range. Null when the range is not two days in order.
 */
export function zavCandlesFor(buckets, branch, from, to) {
  if (!isDayText(from) || !isDayText(to) || from > to) return null;
  const candles = zavCandles(buckets, branch);
  return {
    ...candles,
    from,
    to,
    feed(inv) {
      if (dayInRange(inv?.date, from, to)) candles.add(inv);
    },
  };
}

/**
 * Ten candles for the dashboard (`options.buckets`, from the dashboard's
 * timeframe), filled from the invoices and credit notes dated since the
 * first one. Invoices are streamed, not kept. `options.shared`: candles from zavCandlesFor that
 * were fed the days of their range; only the other days are read.
 */
export async function zavChartBuckets(timeframe, branch = state.currentBranch, options = {}) {
  const shared = options.shared || null;
  const candles = shared || zavCandles(options.buckets, branch);
  if (candles.buckets.length === 0 || !Number.isFinite(candles.first)) return candles.buckets;
  const store = slimSalesStore();
  const read = (spec) => zavBatchEach(store, 'date', spec, (batch) => batch.forEach(candles.add));
  const lo = new Date(candles.first).toISOString();
  // Credit notes are few: those of every candle are read here, never fed.
  await zavBatchEach('credit_notes', 'date', { lo }, (batch) => batch.forEach(candles.addNote));
  if (!shared) {
    await read({ lo });
    return candles.buckets;
  }
  // The times before and after the days that were fed; an empty stretch reads nothing.
  const fedFrom = localDayBounds(shared.from).lo;
  const fedEnd = localDayBounds(shared.to).hi;
  if (lo < fedFrom) await read({ lo, hi: fedFrom, hiOpen: true });
  await read({ lo: lo > fedEnd ? lo : fedEnd });
  return candles.buckets;
}
