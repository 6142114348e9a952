// Readers that keep memory flat on stores of millions of records: index
// walks, counts, range loads and key batches. In fallback mode each of them
// reads the store's list and filters it with the same key range.
import { dbTx, isFallbackMode } from './db.js';
import { zavDateSpec, zavLogsDateSpec, zavSpecToRange, zavSpecMatch } from '../lib/ranges.js';
import { zavSlimSale } from './slim.js';
import { zavCached, zavCacheFollow, zavPatchList } from './cache.js';
import { readTx } from './db-batch.js';
import { state } from './state.js';
import { zavFirstPage } from './db-first-page.js';
import { zavKeyedCount } from './dated-count.js';
import { zavEachStatsSale } from './stats-read.js';
import { summaryInside, summaryPeriod } from '../lib/stats-period.js';

const isDataError = (err) => err && err.name === 'DataError';

const fieldOrder = (field) => (a, b) => {
  const x = field ? a?.[field] : a?.id;
  const y = field ? b?.[field] : b?.id;
  if (x < y) return -1;
  if (x > y) return 1;
  return (a?.id ?? 0) - (b?.id ?? 0);
};

async function fallbackMatches(storeName, field, spec) {
  const all = await dbTx(storeName, 'readonly', (s) => s.getAll());
  const hits = field ? all.filter((r) => zavSpecMatch(r?.[field], spec)) : all.slice();
  return hits.sort(fieldOrder(field));
}

/**
 * Calls `fn(record)` for each record whose `indexName` key lies in the range `spec`,
 * in key order; `fn` returning false stops. Without the index the whole
 * store is walked and the field tested. An impossible range reads nothing.
 * @returns {Promise<number>} how many records were passed to `fn`
 */
export async function zavCursorEach(storeName, indexName, spec, fn) {
  if (isFallbackMode()) {
    let n = 0;
    for (const r of await fallbackMatches(storeName, indexName, spec)) {
      n += 1;
      if (fn(r) === false) break;
    }
    return n;
  }
  return readTx(storeName, (store, resolve, reject) => {
    const indexed = indexName && store.indexNames.contains(indexName);
    let request;
    try {
      request = indexed ? store.index(indexName).openCursor(zavSpecToRange(spec)) : store.openCursor();
    } catch (err) {
      if (isDataError(err)) resolve(0);
      else reject(err);
      return;
    }
    const test = indexName && !indexed ? (r) => zavSpecMatch(r?.[indexName], spec) : null;
    let n = 0;
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) {
        resolve(n);
        return;
      }
      const record = cursor.value;
      if (!test || test(record)) {
        n += 1;
        let goOn;
        try {
          goOn = fn(record);
        } catch (err) {
          reject(err);
          return;
        }
        if (goOn === false) {
          resolve(n);
          return;
        }
      }
      cursor.continue();
    };
    request.onerror = () => (isDataError(request.error) ? resolve(n) : reject(request.error));
  });
}

/** The newest `limit` records, newest first; on a read error what it has. */
export async function getRecentFromIndex(storeName, indexName, limit) {
  const max = Math.max(0, Math.floor(Number(limit) || 0));
  if (isFallbackMode()) {
    try {
      const all = await dbTx(storeName, 'readonly', (s) => s.getAll());
      const key = indexName || 'date';
      return all
        .slice()
        .sort((a, b) => (a?.[key] < b?.[key] ? 1 : a?.[key] > b?.[key] ? -1 : 0))
        .slice(0, max);
    } catch {
      return [];
    }
  }
  const out = [];
  if (max === 0) return out;
  try {
    // In a few slices when the index allows, else by cursor.
    const newest = indexName && state.db ? await zavFirstPage(state.db, storeName, indexName, null, null, max) : null;
    if (newest) return newest;
  } catch (err) {
    console.warn('Recent records read by cursor:', err);
  }
  try {
    await readTx(storeName, (store, resolve, reject) => {
      const source = indexName && store.indexNames.contains(indexName) ? store.index(indexName) : store;
      const request = source.openCursor(null, 'prev');
      request.onsuccess = () => {
        const cursor = request.result;
        if (!cursor) {
          resolve();
          return;
        }
        out.push(cursor.value);
        if (out.length >= max) resolve();
        else cursor.continue();
      };
      request.onerror = () => reject(request.error);
    });
  } catch (err) {
    console.warn('Recent records read stopped early:', err);
  }
  return out;
}

/** The newest stock log entries by date. */
export function getRecentLogs(limit) {
  return getRecentFromIndex('inventory_logs', 'date', limit);
}

// By key while keys follow dates (null otherwise, or for a range no key can hold).
async function keyedCount(storeName, spec, over) {
  let range;
  try {
    range = zavSpecToRange(spec);
  } catch (err) {
    if (isDataError(err)) return null;
    throw err;
  }
  return zavKeyedCount(storeName, range, over);
}

/** Count over the `date` index (the store's count when it lacks the index). */
async function countDateRange(storeName, spec) {
  if (isFallbackMode()) return (await fallbackMatches(storeName, 'date', spec)).length;
  const keyed = await keyedCount(storeName, spec, null);
  if (keyed !== null) return keyed;
  return readTx(storeName, (store, resolve, reject) => {
    let request;
    try {
      request = store.indexNames.contains('date') ? store.index('date').count(zavSpecToRange(spec)) : store.count();
    } catch (err) {
      if (isDataError(err)) resolve(0);
      else reject(err);
      return;
    }
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => (isDataError(request.error) ? resolve(0) : reject(request.error));
  });
}

export const zavCountSalesRange = (from, to) => countDateRange('sales', zavDateSpec(from, to));

// Whether more than `limit` records lie in the date range: skips `limit`
// index entries instead of counting them all, so a wide range is told at
// once, where its exact count walks every entry of it.
async function moreThan(storeName, spec, limit) {
  if (isFallbackMode() || limit < 1) return (await countDateRange(storeName, spec)) > limit;
  const keyed = await keyedCount(storeName, spec, limit);
  if (keyed !== null) return keyed;
  return readTx(storeName, (store, resolve, reject) => {
    let request;
    try {
      const source = store.indexNames.contains('date') ? store.index('date') : store;
      request = source.openKeyCursor(source === store ? null : zavSpecToRange(spec));
    } catch (err) {
      if (isDataError(err)) resolve(false);
      else reject(err);
      return;
    }
    let skipped = false;
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor || skipped) {
        resolve(Boolean(cursor));
        return;
      }
      skipped = true;
      cursor.advance(limit);
    };
    request.onerror = () => (isDataError(request.error) ? resolve(false) : reject(request.error));
  });
}

// The count of a range over `limit` (for the message that refuses it), else null.
const countOver = async (storeName, spec, limit) =>
  (await moreThan(storeName, spec, limit)) ? countDateRange(storeName, spec) : null;

/** Whether more than `limit` invoices are dated in [from, to]. */
export const zavSalesMoreThan = (from, to, limit) => moreThan('sales', zavDateSpec(from, to), limit);
/** How many invoices are dated in [from, to] when more than `limit`, else null (nothing counted). */
export const zavCountSalesOver = (from, to, limit) => countOver('sales', zavDateSpec(from, to), limit);
/** The same for credit notes. */
export const zavCountCreditNotesOver = (from, to, limit) => countOver('credit_notes', zavDateSpec(from, to), limit);
/** The same for stock log entries (the stock log screen's days). */
export const zavCountLogsOver = (from, to, limit) => countOver('inventory_logs', zavLogsDateSpec(from, to), limit);
export const zavCountCreditNotesRange = (from, to) => countDateRange('credit_notes', zavDateSpec(from, to));
export const zavCountLogsRange = (from, to) => countDateRange('inventory_logs', zavLogsDateSpec(from, to));

async function collect(storeName, indexName, spec, map = (r) => r) {
  const out = [];
  await zavCursorEach(storeName, indexName, spec, (r) => {
    out.push(map(r));
  });
  return out;
}

/** Slim invoices dated from..to ("YYYY-MM-DD", either may be empty). */
export const zavLoadSalesRange = (from, to) => collect('sales', 'date', zavDateSpec(from, to), zavSlimSale);
/** Whole credit notes dated from..to. */
export const zavLoadCreditNotesRange = (from, to) => collect('credit_notes', 'date', zavDateSpec(from, to));
/** Whole stock log entries in the stock log screen's day range. */
export const zavLoadLogsRange = (from, to) => collect('inventory_logs', 'date', zavLogsDateSpec(from, to));

/** Slim invoices of one customer (a digits-only text id reads as its number). */
export function zavLoadCustomerSales(customerId) {
  const key = typeof customerId === 'string' && /^\d+$/.test(customerId.trim()) ? Number(customerId) : customerId;
  return collect('sales', 'customerId', { eq: key }, zavSlimSale);
}

/**
 * What the period statistics need, slim: every invoice dated in the range
 * plus the invoices outside it that still owe or have a side payment dated
 * inside it, each once. This narrowing is the mend for statistics that read
 * every settled credit invoice ever made for every period: a settled invoice
 * whose payments all fall outside the range cannot change its figures.
 */
export async function zavLoadSalesForStats(from, to) {
  const out = [];
  await zavEachStatsSale(
    from,
    to,
    (batch) => {
      for (const inv of batch) out.push(zavSlimSale(inv));
    },
    { owing: true },
  );
  return out;
}

/**
 * {type, date, cost} of every "ADJUST_ADD" entry in the range (local days),
 * plus one entry per archived summary with purchases whose month lies wholly
 * inside it (one only partly inside cannot be split, as in the statistics).
 */
export async function zavLoadPurchaseLogs(from, to) {
  const out = [];
  await zavCursorEach('inventory_logs', 'date', zavDateSpec(from, to), (log) => {
    if (log?.type === 'ADJUST_ADD') out.push({ type: log.type, date: log.date, cost: log.cost });
  });
  let summaries = [];
  try {
    summaries = await dbTx('archived_summaries', 'readonly', (s) => s.getAll());
  } catch (err) {
    console.warn('Archived purchases not read:', err);
  }
  for (const summary of summaries) {
    const purchases = Number(summary?.purchases) || 0;
    if (purchases === 0 || !summaryInside(summary, from, to)) continue;
    out.push({ type: 'ADJUST_ADD', date: summaryPeriod(summary)[0], cost: purchases });
  }
  return out;
}

/** Up to `count` records with keys above `afterKey` (null: from the start), in key order. */
export async function zavDsReadBatch(storeName, afterKey, count) {
  const limit = Math.max(1, Math.floor(Number(count) || 1));
  const from = afterKey === null || afterKey === undefined ? null : afterKey;
  if (isFallbackMode()) {
    const all = (await dbTx(storeName, 'readonly', (s) => s.getAll())).slice().sort(fieldOrder(null));
    return all.filter((r) => from === null || r.id > from).slice(0, limit);
  }
  return readTx(storeName, (store, resolve, reject) => {
    const range = from === null ? null : globalThis.IDBKeyRange.lowerBound(from, true);
    const request = store.getAll(range, limit);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** The highest key of a store (one backwards cursor step); 0 when empty or on error. */
export async function zavDsMaxKey(storeName) {
  try {
    if (isFallbackMode()) {
      const all = await dbTx(storeName, 'readonly', (s) => s.getAll());
      return all.reduce((m, r) => (typeof r?.id === 'number' && r.id > m ? r.id : m), 0);
    }
    return await readTx(storeName, (store, resolve, reject) => {
      const request = store.openKeyCursor ? store.openKeyCursor(null, 'prev') : store.openCursor(null, 'prev');
      request.onsuccess = () => resolve(request.result ? request.result.primaryKey : 0);
      request.onerror = () => reject(request.error);
    });
  } catch {
    return 0;
  }
}

// Both lists follow their store's commits instead of being read again.
zavCacheFollow('sales', ['sales'], (list, [change]) => zavPatchList(list, change, { map: zavSlimSale }));
zavCacheFollow('credit_notes', ['credit_notes'], (list, [change]) => zavPatchList(list, change));

/** Every invoice, slim, kept for 15 minutes. */
export function getCachedSales() {
  return zavCached('sales', () => collect('sales', null, null, zavSlimSale));
}

/** Every credit note, kept for 15 minutes. */
export function getCachedCreditNotes() {
  return zavCached('credit_notes', () => dbTx('credit_notes', 'readonly', (s) => s.getAll()));
}
