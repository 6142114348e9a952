// Batch reads: getAll with a count over a store or an index range, one
// transaction for the whole walk. One request per batch instead of one
// cursor step per record, and only one batch is held at a time.
import { state } from './state.js';
import { dbTx, isFallbackMode } from './db.js';
import { zavSpecToRange, zavSpecMatch } from '../lib/ranges.js';

/** Records per batch: large enough to amortise a request, small enough to keep memory flat. */
const ZAV_BATCH = 1000;

const isDataError = (err) => err && err.name === 'DataError';

/** Reads under a fresh read-only transaction; `run(store, done, fail)`. */
export function readTx(storeName, run) {
  return new Promise((resolve, reject) => {
    if (!state.db) {
      reject(new Error('Database is not open'));
      return;
    }
    let tx;
    try {
      tx = state.db.transaction(storeName, 'readonly');
      run(tx.objectStore(storeName), resolve, reject);
    } catch (err) {
      reject(err);
    }
  });
}

// `base` with its lower bound moved to `lower` (open or not).
function from(base, lower, open, KeyRange) {
  if (lower === undefined) return base;
  if (!base || base.upper === undefined) return KeyRange.lowerBound(lower, open);
  return KeyRange.bound(lower, base.upper, open, base.upperOpen);
}

async function fallbackBatches(storeName, field, spec, fn, size) {
  const all = await dbTx(storeName, 'readonly', (s) => s.getAll());
  const hits = field ? all.filter((r) => zavSpecMatch(r?.[field], spec)) : all.slice();
  const key = (r) => (field ? r?.[field] : r?.id);
  hits.sort((a, b) => (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : (a?.id ?? 0) - (b?.id ?? 0)));
  for (let i = 0; i < hits.length; i += size) fn(hits.slice(i, i + size));
  return hits.length;
}

/**
 * Calls `fn(records)` with consecutive batches of the records whose
 * `indexName` key lies in `spec`, in key order (no index name: the whole
 * store in key order). `fn` runs inside the read and must not wait. Without
 * the index the whole store is read and the field tested. An impossible
 * range reads nothing. Not for multi-entry indexes (refused).
 * @returns {Promise<number>} how many records were passed on
 */
export function zavBatchEach(storeName, indexName, spec, fn, { size = ZAV_BATCH } = {}) {
  if (isFallbackMode()) return fallbackBatches(storeName, indexName, spec, fn, size);
  const KeyRange = globalThis.IDBKeyRange;
  const cmp = (a, b) => globalThis.indexedDB.cmp(a, b);
  return readTx(storeName, (store, resolve, reject) => {
    const indexed = Boolean(indexName) && store.indexNames.contains(indexName);
    const source = indexed ? store.index(indexName) : store;
    // Paging goes on from the last record's index key, which a multi-entry
    // index does not have: the walk would end after one batch without a word.
    if (indexed && source.multiEntry) {
      reject(new Error(`${storeName}.${indexName} is multi-entry: read it with zavIndexKeys and zavGetEach`));
      return;
    }
    const test = indexName && !indexed ? (r) => zavSpecMatch(r?.[indexName], spec) : null;
    const keyOf = indexed ? (r) => r[source.keyPath] : (r) => r.id;
    let base;
    try {
      base = indexed ? zavSpecToRange(spec) : null;
    } catch (err) {
      if (isDataError(err)) resolve(0);
      else reject(err);
      return;
    }
    let n = 0;
    const deliver = (records) => {
      const list = test ? records.filter(test) : records;
      if (list.length === 0) return;
      n += list.length;
      fn(list);
    };
    const fail = (err) => (isDataError(err) ? resolve(n) : reject(err));

    // A whole batch under one index key: that key by cursor, then past it.
    const oneKey = (key) => {
      const request = source.openCursor(KeyRange.only(key));
      let chunk = [];
      request.onsuccess = () => {
        const cursor = request.result;
        if (cursor) {
          chunk.push(cursor.value);
          if (chunk.length >= size) {
            try {
              deliver(chunk);
            } catch (err) {
              reject(err);
              return;
            }
            chunk = [];
          }
          cursor.continue();
          return;
        }
        try {
          deliver(chunk);
        } catch (err) {
          reject(err);
          return;
        }
        step(key, true);
      };
      request.onerror = () => fail(request.error);
    };

    const step = (lower, open) => {
      let request;
      try {
        request = source.getAll(from(base, lower, open, KeyRange), size);
      } catch (err) {
        fail(err);
        return;
      }
      request.onsuccess = () => {
        const got = request.result;
        try {
          if (got.length < size) {
            deliver(got);
            resolve(n);
            return;
          }
          const last = keyOf(got[got.length - 1]);
          if (!indexed) {
            deliver(got);
            step(last, true);
            return;
          }
          // Records sharing the last key may go on past this batch: they come again in the next.
          let cut = got.length;
          while (cut > 0 && cmp(keyOf(got[cut - 1]), last) === 0) cut -= 1;
          if (cut === 0) {
            oneKey(last);
            return;
          }
          deliver(got.slice(0, cut));
          step(last, false);
        } catch (err) {
          reject(err);
        }
      };
      request.onerror = () => fail(request.error);
    };
    step(undefined, false);
  });
}

/** The distinct primary keys of the records whose `indexName` key lies in `spec` (none without the index). */
export function zavIndexKeys(storeName, indexName, spec) {
  if (isFallbackMode()) {
    return dbTx(storeName, 'readonly', (s) => s.getAll()).then((all) =>
      all.filter((r) => [].concat(r?.[indexName] ?? []).some((k) => zavSpecMatch(k, spec))).map((r) => r.id),
    );
  }
  return readTx(storeName, (store, resolve, reject) => {
    if (!store.indexNames.contains(indexName)) {
      resolve([]);
      return;
    }
    let request;
    try {
      request = store.index(indexName).getAllKeys(zavSpecToRange(spec));
    } catch (err) {
      if (isDataError(err)) resolve([]);
      else reject(err);
      return;
    }
    request.onsuccess = () => resolve([...new Set(request.result)]);
    request.onerror = () => (isDataError(request.error) ? resolve([]) : reject(request.error));
  });
}

/**
 * Calls `fn(records)` with the records of `keys` in batches, every get of a
 * batch issued at once; keys without a record are skipped.
 */
export async function zavGetEach(storeName, keys, fn, { size = ZAV_BATCH } = {}) {
  for (let i = 0; i < keys.length; i += size) {
    const part = keys.slice(i, i + size);
    const got = isFallbackMode()
      ? await dbTx(storeName, 'readonly', (s) => s.getAll()).then((all) => all.filter((r) => part.includes(r?.id)))
      : await readTx(storeName, (store, resolve, reject) => {
          const out = new Array(part.length);
          let left = part.length;
          part.forEach((key, j) => {
            const request = store.get(key);
            request.onsuccess = () => {
              out[j] = request.result;
              left -= 1;
              if (left === 0) resolve(out);
            };
            request.onerror = () => reject(request.error);
          });
        });
    const found = got.filter(Boolean);
    if (found.length) fn(found);
  }
}

/** Every record whose `indexName` key lies in `range` (an IDBKeyRange or a key), in one request. */
export function zavGetAllIn(storeName, indexName, range) {
  return readTx(storeName, (store, resolve, reject) => {
    if (!store.indexNames.contains(indexName)) {
      resolve([]);
      return;
    }
    const request = store.index(indexName).getAll(range);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => (isDataError(request.error) ? resolve([]) : reject(request.error));
  });
}

/**
 * Runs `jobs` (functions giving promises) with at most `size` of them under
 * way: the data store prepares the next reads while this page reads the
 * results of the last ones.
 */
export async function zavInParallel(jobs, size = 4) {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const job = jobs[next];
      next += 1;
      await job();
    }
  };
  await Promise.all(Array.from({ length: Math.min(size, jobs.length) }, worker));
}
