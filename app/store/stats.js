// Period statistics and dashboard candles, read from the database. The
// figures themselves are computed in stats-period.js.

import { state } from './state.js';
import { dbTx, isFallbackMode } from './db.js';
import { zavLoadCreditNotesRange } from './db-read.js';
import { zavBatchEach } from './db-batch.js';
import { dayList, isDayText, localDayBounds, localDayKey, shiftDay } from '../lib/ranges.js';
import { periodStats, periodFold, dayInRange } from '../lib/stats-period.js';
import { addShare, emptyFigures, invoiceShare, noteShare } from '../lib/candles.js';
import { zavEachStatsSale, slimSalesStore } from './stats-read.js';
import { zavKeptDays } from './kept-candles.js';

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

// Whether a time is the start of its local day.
const isMidnight = (t) => localDayBounds(localDayKey(t))?.lo === new Date(t).toISOString();

/**
 * Candles being filled: each bucket {start, end} gets the `sales`, `profit`,
 * `credit` and `count` of the branch's invoices in [start, end) that `add`
 * is given; `addNote` takes the profit of the branch's credit notes off
 * theirs, so that a day's profit is the dashboard's "Period Profit" of that
 * day; `addDays` adds whole days' figures. `first` is the earliest time any
 * bucket covers; `wholeDays` says that every bucket is made of local days.
 */
function zavCandles(buckets, branch = state.currentBranch) {
  const filled = (buckets || []).map((b) => ({ ...b, ...emptyFigures() }));
  const bounds = filled.map((b) => [timeOf(b.start), timeOf(b.end)]);
  const first = bounds.length ? Math.min(...bounds.map(([s]) => s)) : NaN;
  const bucketAt = (t) => (Number.isNaN(t) ? null : filled[bounds.findIndex(([s, e]) => s <= t && t < e)] || null);
  const into = (share) => (rec) => {
    const b = rec && rec.branch === branch ? bucketAt(Date.parse(rec.date)) : null;
    const part = b ? share(rec) : null;
    if (part) addShare(b, part);
  };
  return {
    buckets: filled,
    first,
    wholeDays: bounds.length > 0 && bounds.every(([s, e]) => isMidnight(s) && isMidnight(e)),
    add: into(invoiceShare),
    addNote: into(noteShare),
    /** Adds the branch's figures of each day of `days` (day -> branch -> figures) to its bucket. */
    addDays(days) {
      for (const [day, figures] of days) {
        const b = bucketAt(Date.parse(localDayBounds(day).lo));
        const mine = b ? figures.get(branch) : null;
        if (mine) addShare(b, mine);
      }
    },
  };
}

// Whole days before `today` are kept between loads (kept-candles.js); the fallback store keeps none.
const keepsDays = (candles) => candles.wholeDays && !isFallbackMode();

/**
 * Candles that the statistics' own read of [from, to] fills as it goes:
 * `feed` takes every invoice that read sees and keeps those dated in the
 * days it fills: from `from`, or from today when the days before are kept.
 * Null when the range is not two days in order.
 */
export function zavCandlesFor(buckets, branch, from, to, now = new Date()) {
  if (!isDayText(from) || !isDayText(to) || from > to) return null;
  const candles = zavCandles(buckets, branch);
  const today = localDayKey(now);
  // Past days only: nothing is fed, and today on is read afterwards.
  const start = keepsDays(candles) && from < today ? today : from;
  return {
    ...candles,
    from: start,
    to,
    today,
    feed(inv) {
      if (dayInRange(inv?.date, start, to)) candles.add(inv);
    },
  };
}

/**
 * Ten candles for the dashboard (`options.buckets`, from the dashboard's
 * timeframe). Candles of whole days take the days before today from the
 * kept days and read only today on (invoices streamed, not kept); others
 * read the invoices and credit notes dated since the first one.
 * `options.shared`: candles from zavCandlesFor that were fed the days of
 * their range; only the other days are read. `options.now`: the time it is.
 */
export async function zavChartBuckets(timeframe, branch = state.currentBranch, options = {}) {
  const today = localDayKey(options.now || new Date());
  // Fed before midnight, read after: the day fed is no longer today's.
  const shared = options.shared && options.shared.today === today ? options.shared : null;
  const candles = shared || zavCandles(options.buckets, branch);
  if (candles.buckets.length === 0 || !Number.isFinite(candles.first)) return candles.buckets;
  const first = new Date(candles.first).toISOString();
  const todayLo = localDayBounds(today).lo;
  const kept = keepsDays(candles) && first < todayLo;
  const lo = kept ? todayLo : first;
  const store = slimSalesStore();
  const read = (spec) => zavBatchEach(store, 'date', spec, (batch) => batch.forEach(candles.add));
  const live = async () => {
    // Credit notes are few: those of every candle read are read here, never fed.
    await zavBatchEach('credit_notes', 'date', { lo }, (batch) => batch.forEach(candles.addNote));
    if (!shared) return read({ lo });
    // The times before and after the days that were fed; an empty stretch reads nothing.
    const fedFrom = localDayBounds(shared.from).lo;
    const fedEnd = localDayBounds(shared.to).hi;
    if (lo < fedFrom) await read({ lo, hi: fedFrom, hiOpen: true });
    return read({ lo: lo > fedEnd ? lo : fedEnd });
  };
  const [days] = await Promise.all([
    kept ? zavKeptDays(dayList(localDayKey(candles.first), shiftDay(today, -1))) : null,
    live(),
  ]);
  if (days) candles.addDays(days);
  return candles.buckets;
}
