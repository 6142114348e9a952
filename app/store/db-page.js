// Paged reads newest first over an index: a count plus a cursor that skips
// straight to the page, and a walk that lets the caller test each record.
// Registers of millions of records read only the page they show.
import { state } from './state.js';
import { dbTx, isFallbackMode } from './db.js';
import { zavSpecToRange, zavSpecMatch } from '../lib/ranges.js';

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

/**
 * One page newest first of the records whose `indexName` key lies in `spec`,
 * skipping `offset` records, plus the range's count: {rows, total}. Null
 * when the store has no such index. `map` turns each record into a row.
 * @returns {Promise<{rows: any[], total: number} | null>}
 */
export async function zavIndexPage(storeName, indexName, spec, offset, pageSize, map = (r) => r) {
  const skip = Math.max(0, Math.floor(Number(offset) || 0));
  const size = Math.max(0, Math.floor(Number(pageSize) || 0));
  if (isFallbackMode()) {
    const hits = await fallbackNewest(storeName, indexName, spec);
    return { rows: hits.slice(skip, skip + size).map(map), total: hits.length };
  }
  return new Promise((resolve, reject) => {
    let index;
    let range;
    try {
      index = openIndex(storeName, indexName);
      if (!index) {
        resolve(null);
        return;
      }
      range = zavSpecToRange(spec);
    } catch (err) {
      if (isDataError(err)) resolve({ rows: [], total: 0 });
      else reject(err);
      return;
    }
    const rows = [];
    const counting = index.count(range);
    counting.onerror = () => reject(counting.error);
    counting.onsuccess = () => {
      const total = counting.result;
      if (size === 0 || skip >= total) {
        resolve({ rows, total });
        return;
      }
      const cursorReq = index.openCursor(range, 'prev');
      let skipped = skip === 0;
      cursorReq.onerror = () => reject(cursorReq.error);
      cursorReq.onsuccess = () => {
        const cursor = cursorReq.result;
        if (!cursor) {
          resolve({ rows, total });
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
        if (rows.length >= size) resolve({ rows, total });
        else cursor.continue();
      };
    };
  });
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
