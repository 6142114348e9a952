// The archive: invoices settled at the till and stock log entries older than
// the cut-off are folded into one summary per local month and deleted, a
// batch at a time. Each batch commit re-reads its records and the month's
// summary inside its own transaction, so a record already folded (by another
// run) or changed meanwhile is never folded twice or from a stale copy.
// One run at a time; none while a backup or restore holds the busy flag.

import { state } from '../store/state.js';
import { dbTx, isFallbackMode, zavCommit, zavIdbReq } from '../store/db.js';
import { readTx } from '../store/db-batch.js';
import { zavCursorEach } from '../store/db-read.js';
import { slimSalesStore } from '../store/stats-read.js';
import { zavGetArchiveMonths } from '../lib/records.js';
import {
  zavArchiveCutoff,
  zavIsArchivableSale,
  monthlyByPeriod,
  newSummary,
  foldInvoice,
  foldLog,
  groupByMonth,
  localMonthKey,
} from '../lib/archive-months.js';
import { safetyFlags } from '../safety/index.js';
import { updateSettingsRecord, getSettingsRecord } from '../backoffice/settings/index.js';

export const ARCHIVE_LIMITS = Object.freeze({
  invoiceBatch: 1000,
  invoicePasses: 2000,
  logBatch: 20000,
  logPasses: 50,
  pauseMs: 250,
  saleWaitMs: 2000,
});

export const LEDGER_PRUNED_KEY = 'zav_ledger_pruned_v1';
const SUMMARIES = 'archived_summaries';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const isOld = (rec, cutoff) => rec?.date !== undefined && rec?.date !== null && String(rec.date) < cutoff;

/** The archive lock: `_zavBgArchiveRunning` is what slimming waits on. */
const lock = { running: null };
export const archiveRunning = () => lock.running !== null;

/** Runs `fn` once no other archive run holds the lock. */
async function withArchiveLock(fn) {
  while (lock.running) await lock.running.catch(() => {});
  const run = Promise.resolve().then(fn);
  lock.running = run;
  globalThis._zavBgArchiveRunning = true;
  try {
    return await run;
  } finally {
    if (lock.running === run) {
      lock.running = null;
      globalThis._zavBgArchiveRunning = false;
    }
  }
}

const beyond = (rec, after) => !after || rec.date > after.date || (rec.date === after.date && rec.id > after.id);

// One cursor step at a time: the fallback store, and a run of more than a
// chunk of invoices with the very same time.
async function walkOld(cutoffIso, maxCount, after, out) {
  const spec = { hi: cutoffIso, hiOpen: true };
  if (after) spec.lo = after.date;
  let last = after;
  await zavCursorEach(slimSalesStore(), 'date', spec, (inv) => {
    if (!isOld(inv, cutoffIso) || !beyond(inv, after)) return true;
    last = { date: inv.date, id: inv.id };
    if (zavIsArchivableSale(inv)) out.push(inv);
    return out.length < maxCount;
  });
  return last;
}

// Chunks of the date index read whole, going on from the last invoice seen.
async function readOld(cutoffIso, maxCount, after, out) {
  const chunk = Math.max(maxCount, 1000);
  let last = after;
  for (;;) {
    const KeyRange = globalThis.IDBKeyRange;
    const range = last ? KeyRange.bound(last.date, cutoffIso, false, true) : KeyRange.upperBound(cutoffIso, true);
    const list = await readTx(slimSalesStore(), (store, resolve, reject) => {
      const request = store.index('date').getAll(range, chunk);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const from = last;
    for (const inv of list) {
      if (!isOld(inv, cutoffIso) || !beyond(inv, from)) continue;
      last = { date: inv.date, id: inv.id };
      if (zavIsArchivableSale(inv)) out.push(inv);
      if (out.length >= maxCount) return last;
    }
    if (list.length < chunk) return last;
    if (last === from) return walkOld(cutoffIso, maxCount, from, out);
  }
}

/**
 * Up to `maxCount` archivable invoices dated before `cutoffIso`, oldest
 * first, from the slim copies. `after` {date, id} goes on from the last
 * invoice seen (the result's `last`). Resolves with what it has on a read error.
 */
export async function zavGetOldSalesForArchive(cutoffIso, maxCount, after = null) {
  const out = [];
  let last = after;
  try {
    const indexed =
      !isFallbackMode() &&
      state.db?.transaction(slimSalesStore()).objectStore(slimSalesStore()).indexNames.contains('date');
    last = indexed ? await readOld(cutoffIso, maxCount, after, out) : await walkOld(cutoffIso, maxCount, after, out);
  } catch (err) {
    console.warn('Old invoices not fully read:', err);
    if (out.length) last = { date: out[out.length - 1].date, id: out[out.length - 1].id };
  }
  out.last = last;
  return out;
}

// Every request asked for before any answer is awaited; a request that cannot
// even be made leaves the ones before it answered to no one but the abort.
function allRequests(items, make) {
  const pending = [];
  try {
    for (const item of items) pending.push(zavIdbReq(make(item)));
  } catch (err) {
    pending.forEach((p) => p.catch(() => {}));
    throw err;
  }
  return Promise.all(pending);
}

/** Summaries of the transaction, monthly ones by "YYYY-MM". */
async function summariesIn(tx) {
  return monthlyByPeriod(await zavIdbReq(tx.objectStore(SUMMARIES).getAll()));
}

async function writeSummary(store, summary) {
  if (summary.id === undefined || summary.id === null) summary.id = await zavIdbReq(store.add(summary));
  else await zavIdbReq(store.put(summary));
}

/**
 * Folds invoices `saleIds` into their months and deletes them, in one
 * transaction over the summaries and the invoices. Each invoice is read
 * again here and folded only if it is still archivable and older than the
 * cut-off. Resolves with {archived, months}.
 */
export function zavArchiveCommit(saleIds, cutoffIso, now = new Date()) {
  return zavCommit(
    [SUMMARIES, 'sales'],
    async (tx) => {
      const sales = tx.objectStore('sales');
      // All reads are asked for at once: the transaction answers them in order.
      const read = await allRequests(saleIds, (id) => sales.get(id));
      const found = read.filter(
        (inv) => inv && zavIsArchivableSale(inv) && isOld(inv, cutoffIso) && localMonthKey(inv.date),
      );
      if (found.length === 0) return { archived: 0, months: [] };
      const byPeriod = await summariesIn(tx);
      const store = tx.objectStore(SUMMARIES);
      const stamp = now.toISOString();
      const groups = groupByMonth(found);
      for (const [period, list] of groups) {
        const summary = byPeriod.get(period) || newSummary(period);
        for (const inv of list) foldInvoice(summary, inv);
        summary.period = period;
        summary.lastArchived = stamp;
        await writeSummary(store, summary);
      }
      await allRequests(found, (inv) => sales.delete(inv.id));
      return { archived: found.length, months: [...groups.keys()] };
    },
    { label: 'archive batch' },
  );
}

/** Drops settled entries from every customer's credit ledger, once per device. */
export async function pruneLedgersOnce() {
  try {
    if (globalThis.localStorage?.getItem(LEDGER_PRUNED_KEY) === '1') return;
    await zavCommit(['customers'], async (tx) => {
      const store = tx.objectStore('customers');
      for (const c of await zavIdbReq(store.getAll())) {
        if (!Array.isArray(c?.creditLedger)) continue;
        const kept = c.creditLedger.filter((e) => Number(e?.left) > 0);
        if (kept.length === c.creditLedger.length) continue;
        c.creditLedger = kept;
        await zavIdbReq(store.put(c));
      }
    });
    globalThis.localStorage?.setItem(LEDGER_PRUNED_KEY, '1');
  } catch {
    /* tried again next run */
  }
}

async function whileSaving(waitMs) {
  while (state.saleInProgress) await sleep(waitMs);
}

async function archiveInvoices(cutoff, limits, now) {
  const done = { archived: 0, months: new Set() };
  let after = null;
  try {
    for (let pass = 0; pass < limits.invoicePasses; pass += 1) {
      const batch = await zavGetOldSalesForArchive(cutoff, limits.invoiceBatch, after);
      after = batch.last;
      if (batch.length === 0) break;
      const result = await zavArchiveCommit(
        batch.map((inv) => inv.id),
        cutoff,
        now,
      );
      done.archived += result.archived;
      result.months.forEach((m) => done.months.add(m));
      if (batch.length < limits.invoiceBatch) break;
      await sleep(limits.pauseMs);
      await whileSaving(limits.saleWaitMs);
    }
  } catch (err) {
    console.error('Auto-archive error:', err);
  }
  return done;
}

/**
 * One walk of the old stock log: the entries to fold (at most `max`) and the
 * first stock-in of each product not yet marked, which stays. `known` holds
 * the products whose first stock-in is known, across the passes of a run.
 */
export async function scanOldLogs(cutoffIso, max, known) {
  const eligible = [];
  const keep = [];
  await zavCursorEach('inventory_logs', 'date', { hi: cutoffIso, hiOpen: true }, (log) => {
    if (!isOld(log, cutoffIso)) return true;
    const product = log.productId ?? log.product ?? '?';
    if (log.archiveKeep) known.add(product);
    else if (log.type === 'ADJUST_ADD' && !known.has(product)) {
      known.add(product);
      keep.push(log);
    } else eligible.push(log);
    return eligible.length < max;
  });
  return { eligible, keep };
}

/**
 * Writes the summaries, marks the kept entries and deletes the folded ones
 * in one transaction, each entry read again inside it.
 */
export function zavArchiveLogsCommit(eligibleIds, keepIds, cutoffIso, now = new Date()) {
  return zavCommit(
    [SUMMARIES, 'inventory_logs'],
    async (tx) => {
      const logs = tx.objectStore('inventory_logs');
      for (const id of keepIds) {
        const log = await zavIdbReq(logs.get(id));
        if (log && !log.archiveKeep) await zavIdbReq(logs.put({ ...log, archiveKeep: true }));
      }
      const read = await allRequests(eligibleIds, (id) => logs.get(id));
      const found = read.filter((log) => log && !log.archiveKeep && isOld(log, cutoffIso) && localMonthKey(log.date));
      if (found.length === 0) return { logs: 0, months: [] };
      const byPeriod = await summariesIn(tx);
      const store = tx.objectStore(SUMMARIES);
      const groups = groupByMonth(found);
      for (const [period, list] of groups) {
        const summary = byPeriod.get(period) || newSummary(period);
        for (const log of list) foldLog(summary, log);
        summary.period = period;
        summary.logsArchivedAt = now.toISOString();
        await writeSummary(store, summary);
      }
      await allRequests(found, (log) => logs.delete(log.id));
      return { logs: found.length, months: [...groups.keys()] };
    },
    { label: 'stock log archive batch' },
  );
}

/** The stock log archive, with the same cut-off as the invoices. */
export async function archiveStockLogs(cutoffIso, limits = ARCHIVE_LIMITS, now = new Date()) {
  const done = { logs: 0, logMonths: new Set() };
  const known = new Set();
  try {
    for (let pass = 0; pass < limits.logPasses; pass += 1) {
      const { eligible, keep } = await scanOldLogs(cutoffIso, limits.logBatch, known);
      if (eligible.length === 0 && keep.length === 0) break;
      const result = await zavArchiveLogsCommit(
        eligible.map((l) => l.id),
        keep.map((l) => l.id),
        cutoffIso,
        now,
      );
      done.logs += result.logs;
      result.months.forEach((m) => done.logMonths.add(m));
      await sleep(0);
      if (eligible.length < limits.logBatch) break;
    }
  } catch (err) {
    console.error('Stock-log archive error:', err);
  }
  return done;
}

async function stampSettings(now, invoices, logs) {
  if (invoices === 0 && logs === 0) return;
  try {
    await updateSettingsRecord((rec) => {
      rec.archiveLastRun = now.toISOString();
      if (invoices > 0) rec.archiveLastCount = invoices;
      if (logs > 0) rec.archiveLastLogCount = logs;
    }, 'archive run stamp');
  } catch (err) {
    console.warn('Archive run not stamped:', err);
  }
}

/**
 * One archive run: the ledgers once, the invoices, then the stock log.
 * Resolves with {archived, months, logs, logMonths}; never rejects. A run
 * started while another is running waits for it; none runs while a backup
 * or restore is under way.
 */
export function runAutoArchive(options = {}) {
  const limits = { ...ARCHIVE_LIMITS, ...(options.limits || {}) };
  const now = options.now || new Date();
  return withArchiveLock(async () => {
    const empty = { archived: 0, months: [], logs: 0, logMonths: [] };
    // Freshly restored invoices must not be archived away under the restore.
    if (safetyFlags._zavBkBusy) {
      console.warn('Auto-archive skipped: a backup or restore is running.');
      return { ...empty, skipped: true };
    }
    try {
      await pruneLedgersOnce();
      const cutoff = zavArchiveCutoff(zavGetArchiveMonths(await getSettingsRecord()), now);
      const inv = await archiveInvoices(cutoff, limits, now);
      const log = await archiveStockLogs(cutoff, limits, now);
      await stampSettings(now, inv.archived, log.logs);
      return { archived: inv.archived, months: [...inv.months], logs: log.logs, logMonths: [...log.logMonths] };
    } catch (err) {
      console.error('Auto-archive error:', err);
      return empty;
    }
  });
}

/** Counts what a run would fold now: {invoices, logs}. */
export async function countArchivable(cutoffIso) {
  let invoices = 0;
  await zavCursorEach(slimSalesStore(), 'date', { hi: cutoffIso, hiOpen: true }, (inv) => {
    if (isOld(inv, cutoffIso) && zavIsArchivableSale(inv) && localMonthKey(inv.date)) invoices += 1;
  });
  let logs = 0;
  const known = new Set();
  await zavCursorEach('inventory_logs', 'date', { hi: cutoffIso, hiOpen: true }, (log) => {
    if (!isOld(log, cutoffIso)) return;
    const product = log.productId ?? log.product ?? '?';
    if (log.archiveKeep) known.add(product);
    else if (log.type === 'ADJUST_ADD' && !known.has(product)) known.add(product);
    else if (localMonthKey(log.date)) logs += 1;
  });
  return { invoices, logs };
}

/** Every summary in the store. */
export const loadSummaries = () => dbTx(SUMMARIES, 'readonly', (s) => s.getAll());
