// Paged reads newest first over an index: a cursor that skips straight to
// the page, its count in the background, and a walk that lets the caller
// test each record. Registers of millions of records read only the page
// they show.
import { state } from './state.js';
import { dbTx, isFallbackMode } from './db.js';
import { zavSpecToRange, zavSpecMatch } from '../lib/ranges.js';
import { on, EVENTS } from '../lib/events.js';
import { zavFirstPage } from './db-first-page.js';

const isDataError = (err) => err && err.name === 'DataError';

// Newest first: the index key descending, then the primary key descending,
// as a backwards index cursor gives them.
const newestFirst = (field) => (a, b) => {
  const x = a?.[field];
  const y = b?.[field];
  if (x < y) return 1;
  if (x > y) return -1;
  return (b?.id ?? 0) - (a?.id ?? 0);
};

async function fallbackNewest(storeName, indexName, spec) {
  const all = await dbTx(storeName, 'readonly', (s) => s.getAll());
  return all.filter((r) => zavSpecMatch(r?.[indexName], spec)).sort(newestFirst(indexName));
}

function openIndex(storeName, indexName) {
  if (!state.db) throw new Error('Database is not open');
  const tx = state.db.transaction(storeName, 'readonly');
  const store = tx.objectStore(storeName);
  return store.indexNames.contains(indexName) ? store.index(indexName) : null;
}

// Counts of a range by store, kept until the store is next written, so
// paging on and coming back read the total at once.
const counts = new Map(); // store -> Map(query key -> Promise<number>)

function dropCounts(names) {
  for (const name of names || []) counts.delete(typeof name === 'string' ? name : name?.store);
}
on(EVENTS.storeWritten, dropCounts);
on(EVENTS.storeCommitted, dropCounts);

function countOf(storeName, indexName, spec) {
  if (!counts.has(storeName)) counts.set(storeName, new Map());
  const kept = counts.get(storeName);
  const key = `${indexName}|${JSON.stringify(spec ?? null)}`;
  if (!kept.has(key)) {
    // Its own transaction: the page's cursor never waits for it.
    const counting = new Promise((resolve, reject) => {
      const index = openIndex(storeName, indexName);
      const request = index.count(zavSpecToRange(spec));
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const settled = counting.catch((err) => {
      console.warn('Background count failed:', err);
      if (kept.get(key) === settled) kept.delete(key);
      return null;
    });
    kept.set(key, settled);
  }
  return kept.get(key);
}

function pageByCursor(index, range, skip, size, map) {
  return new Promise((resolve, reject) => {
    const rows = [];
    if (size === 0) {
      resolve(rows);
      return;
    }
    const cursorReq = index.openCursor(range, 'prev');
    let skipped = skip === 0;
    cursorReq.onerror = () => reject(cursorReq.error);
    cursorReq.onsuccess = () => {
      const cursor = cursorReq.result;
      if (!cursor) {
        resolve(rows);
        return;
      }
      if (!skipped) {
        skipped = true;
        cursor.advance(skip);
        return;
      }
      try {
        rows.push(map(cursor.value));
      } catch (err) {
        reject(err);
        return;
      }
      if (rows.length >= size) resolve(rows);
      else cursor.continue();
    };
  });
}

// The first page in a few requests, or null for the cursor to read it.
async function firstPage(storeName, indexName, spec, range, size, map) {
  if (size === 0) return null;
  try {
    const records = await zavFirstPage(state.db, storeName, indexName, spec, range, size);
    return records && records.map(map);
  } catch (err) {
    if (!isDataError(err)) console.warn('First page read by cursor:', err);
    return null;
  }
}

/**
 * One page newest first of the records whose `indexName` key lies in `spec`,
 * skipping `offset` records: {rows, total, counting}. The page never waits
 * for a count: `total` is the range's count when already known (a short
 * page tells it, or a count since the last write), else null, and
 * `counting` resolves to it (null when it fails). Null when the store has no such index. `map`
 * turns each record into a row.
 * @returns {Promise<{rows: any[], total: number|null, counting: Promise<number>} | null>}
 */
export async function zavIndexPage(storeName, indexName, spec, offset, pageSize, map = (r) => r) {
  const skip = Math.max(0, Math.floor(Number(offset) || 0));
  const size = Math.max(0, Math.floor(Number(pageSize) || 0));
  const known = (rows, total) => ({ rows, total, counting: Promise.resolve(total) });
  if (isFallbackMode()) {
    const hits = await fallbackNewest(storeName, indexName, spec);
    return known(hits.slice(skip, skip + size).map(map), hits.length);
  }
  let index;
  let range;
  try {
    index = openIndex(storeName, indexName);
    if (!index) return null;
    range = zavSpecToRange(spec);
  } catch (err) {
    if (isDataError(err)) return known([], 0);
    throw err;
  }
  let rows = skip === 0 ? await firstPage(storeName, indexName, spec, range, size, map) : null;
  // The transaction the index came from has ended by now when a first page was tried.
  if (rows === null)
    rows = await pageByCursor(skip === 0 ? openIndex(storeName, indexName) : index, range, skip, size, map);
  // A page cut short by the end of the range tells the count.
  if (size > 0 && rows.length > 0 && rows.length < size) return known(rows, skip + rows.length);
  if (size > 0 && rows.length === 0 && skip === 0) return known(rows, 0);
  const counting = countOf(storeName, indexName, spec);
  const total = await Promise.race([counting, Promise.resolve(null)]);
  return { rows, total, counting };
}

const pagesOf = (total, size) => Math.max(1, Math.ceil(total / size));

/**
 * Page `page` (from 1) of a register newest first over an index, by cursor
 * at once: {rows, page, total, totalPages, counting}. When the count is not
 * known yet, total is null and `counting` resolves to {total, totalPages}
 * (null when `current()` says a newer query took over, or the count failed).
 * A page past the end waits for the count and gives the last page instead.
 * Null when the store has no such index.
 */
export async function zavPagedNewest(storeName, indexName, spec, page, pageSize, { map, current = () => true } = {}) {
  const size = Math.max(1, Math.floor(Number(pageSize) || 1));
  const p = Math.max(1, Math.floor(Number(page) || 1));
  const read = (n) => zavIndexPage(storeName, indexName, spec, (n - 1) * size, size, map);
  const got = await read(p);
  if (!got) return null;
  const shown = (g, n, total) => ({
    rows: g.rows,
    page: n,
    total,
    totalPages: pagesOf(total, size),
    counting: Promise.resolve({ total, totalPages: pagesOf(total, size) }),
  });
  if (got.total !== null || got.rows.length === 0) {
    const total = got.total ?? (await got.counting) ?? 0;
    const last = pagesOf(total, size);
    return p > last ? shown(await read(last), last, total) : shown(got, p, total);
  }
  const counting = got.counting.then((total) =>
    total === null || !current() ? null : { total, totalPages: pagesOf(total, size) },
  );
  return { rows: got.rows, page: p, total: null, totalPages: null, counting };
}

/**
 * Calls `fn(record)` newest first for each record whose `indexName` key lies
 * in `spec`; `fn` returning false stops. Without the index nothing is read
 * and the result is null; otherwise how many records were passed to `fn`.
 * @returns {Promise<number|null>}
 */
export async function zavWalkNewest(storeName, indexName, spec, fn) {
  if (isFallbackMode()) {
    let n = 0;
    for (const r of await fallbackNewest(storeName, indexName, spec)) {
      n += 1;
      if (fn(r) === false) break;
    }
    return n;
  }
  return new Promise((resolve, reject) => {
    let request;
    try {
      const index = openIndex(storeName, indexName);
      if (!index) {
        resolve(null);
        return;
      }
      request = index.openCursor(zavSpecToRange(spec), 'prev');
    } catch (err) {
      if (isDataError(err)) resolve(0);
      else reject(err);
      return;
    }
    let n = 0;
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) {
        resolve(n);
        return;
      }
      n += 1;
      let goOn;
      try {
        goOn = fn(cursor.value);
      } catch (err) {
        reject(err);
        return;
      }
      if (goOn === false) resolve(n);
      else cursor.continue();
    };
  });
}
