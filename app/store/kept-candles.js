// The dashboard candles' figures of whole local days, kept between loads
// per day and branch: each day is read once, then every commit patches the
// days it touches from the invoices and credit notes it wrote and the
// records those overwrote (read for this cache by the write path), so an
// edit that moves an old invoice to another day, a reversal or a payment
// changes the very days it leaves and enters. A clear or range delete (a
// restore, an archive), a commit too large to keep and a write in another
// page of the shop drop them all; they are read again when next asked for.
// They hold for one database connection and one time zone (a local day
// depends on the zone).
import { zavCacheDrop, zavCacheFollow, zavCacheGeneration, zavCacheGet, zavCachePut } from './cache.js';
import { zavBatchEach, zavInParallel } from './db-batch.js';
import { zavGetAllDated } from './key-order.js';
import { state } from './state.js';
import { slimSalesStore } from './stats-read.js';
import { zavOnOtherPageWrite } from './key-order-mark.js';
import { localDayBounds, zavDateSpec, zavSpecToRange } from '../lib/ranges.js';
import { addShare, candleDay, emptyFigures, invoiceShare, noteShare } from '../lib/candles.js';

const KEPT = 'candles';
// About the ten monthly candles; older days go first past it.
const MAX_DAYS = 400;
const SHARE_OF = { sales: invoiceShare, credit_notes: noteShare };

// A record into (sign 1) or out of (-1) its day, when that day is kept.
function apply(days, rec, share, sign) {
  const figures = rec ? days.get(candleDay(rec)) : null;
  const part = figures ? share(rec) : null;
  if (!part) return;
  if (!figures.has(rec.branch)) figures.set(rec.branch, emptyFigures());
  addShare(figures.get(rec.branch), part, sign);
}

const copyDay = (figures) => new Map([...figures].map(([branch, f]) => [branch, { ...f }]));

const zone = () => Intl.DateTimeFormat().resolvedOptions().timeZone;

// What is kept: {db, zone, days}, days a Map day -> branch -> figures.
const keptNow = () => {
  const kept = zavCacheGet(KEPT);
  return kept && kept.db === state.db && kept.zone === zone() ? kept.days : new Map();
};

/**
 * The kept days after a commit's changes: new days, those it touches
 * copied, so that a load holding the old ones keeps what it read. Undefined
 * (nothing kept) when records went without being seen one by one, or a
 * record overwritten is not known.
 * @param {{db: any, zone: string, days: Map<string, Map<any, object>>}} kept
 * @param {import('./cache.js').StoreChanges[]} changes
 */
function zavPatchKeptDays(kept, changes) {
  if (changes.some((c) => c.all || c.ranges.length)) return undefined;
  const days = new Map(kept.days);
  const copied = new Set();
  const own = (rec) => {
    const day = rec ? candleDay(rec) : '';
    if (copied.has(day) || !days.has(day)) return;
    days.set(day, copyDay(days.get(day)));
    copied.add(day);
  };
  for (const c of changes) {
    const share = SHARE_OF[c.store];
    for (const [key, rec] of c.changes) {
      // Kept since the commit began, or its read failed: the record it overwrote is unknown.
      if (!c.before?.has(key)) return undefined;
      const old = c.before.get(key);
      own(old);
      own(rec);
      apply(days, old, share, -1);
      apply(days, rec, share, 1);
    }
  }
  return { ...kept, days };
}

zavCacheFollow(KEPT, Object.keys(SHARE_OF), zavPatchKeptDays, { old: true });
zavOnOtherPageWrite(() => zavCacheDrop(KEPT));

// The figures of `days` (sorted), read from the store: the invoices a day at
// a time (by key range where keys follow dates), the few credit notes of
// their whole span at once.
async function readDays(days) {
  const out = new Map(days.map((day) => [day, new Map()]));
  const into = (share) => (batch) => batch.forEach((rec) => apply(out, rec, share, 1));
  const span = { lo: localDayBounds(days[0]).lo, hi: localDayBounds(days[days.length - 1]).hi, hiOpen: true };
  const store = slimSalesStore();
  await Promise.all([
    zavInParallel(
      days.map((day) => () => zavGetAllDated(store, zavSpecToRange(zavDateSpec(day, day))).then(into(invoiceShare))),
    ),
    zavBatchEach('credit_notes', 'date', span, into(noteShare)),
  ]);
  return out;
}

/**
 * Map day -> branch -> {sales, profit, credit, count} for each of `days`
 * ("YYYY-MM-DD"): the kept ones as they are, the others read and kept
 * (unless a commit came during the read: they are then used this once).
 */
export async function zavKeptDays(days) {
  const generation = zavCacheGeneration(KEPT);
  const kept = keptNow();
  const missing = [...new Set(days)].filter((day) => !kept.has(day)).sort();
  if (!missing.length) return kept;
  const read = await readDays(missing);
  const merged = new Map([...read, ...keptNow()]);
  if (zavCacheGeneration(KEPT) !== generation) return merged;
  const old = [...merged.keys()].sort().slice(0, Math.max(0, merged.size - MAX_DAYS));
  for (const day of old) if (!missing.includes(day)) merged.delete(day);
  zavCachePut(KEPT, { db: state.db, zone: zone(), days: merged }, generation);
  return merged;
}
