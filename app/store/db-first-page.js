// The first page of a register newest first in a few requests instead of
// one cursor step per row (each step a round trip in WebKit). The range is
// read in slices from its top down, each slice by one getAll turned round,
// until a page is full: the rows and their order are the backwards
// cursor's. Slices go by primary key where the keys give the order (one
// index key, or dates while keys follow them), else by index key over a
// span of time guessed from the newest date and widened.
import { zavSpecMatch } from '../lib/ranges.js';
import { zavKeyOrderWatch } from './key-order.js';
import { zavIdbReq } from './db.js';

// After this many slices the cursor reads what is still missing.
const SLICES = 10;
// Records read by key per row of the page, at most: rarer matches are the index cursor's.
const READ_PER_ROW = 20;
const FIRST_SPAN_MS = 3600000;
const GROW = 8;

const cmp = (a, b) => globalThis.indexedDB.cmp(a, b);

// Up to `n` records below `upper` (left out) down to `lower`, newest first, by cursor.
function cursorRest(index, lower, upper, n) {
  return new Promise((resolve, reject) => {
    const rows = [];
    if (n <= 0) {
      resolve(rows);
      return;
    }
    const req = index.openCursor(globalThis.IDBKeyRange.bound(lower, upper, false, true), 'prev');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const c = req.result;
      if (!c) return resolve(rows);
      rows.push(c.value);
      if (rows.length >= n) return resolve(rows);
      return c.continue();
    };
  });
}

// How far the next slice reaches: from what the slices so far held.
function nextSpan(span, covered, hits, missing) {
  if (hits === 0) return span * GROW;
  return Math.min(span * GROW, Math.max(span, Math.ceil(((covered * missing) / hits) * 1.25)));
}

const plainEq = (spec, keyPath) =>
  spec &&
  'eq' in spec &&
  (typeof spec.eq === 'string' || typeof spec.eq === 'number') &&
  typeof keyPath === 'string' &&
  !keyPath.includes('.');

// By primary key: the records of the range between its lowest and highest
// keys, read from the top. `test` says which of them the range holds;
// `still()` whether the order can still be trusted. Undefined when it
// cannot, or when the matches are too rare to look for by key.
async function byKeys(store, index, range, size, test, still, fromTop = false) {
  // A backwards cursor on one key of many records is slow to open in
  // Chromium: for one index key the slices start at the store's newest key.
  const [top, bottom] = await Promise.all([
    zavIdbReq(fromTop ? store.openKeyCursor(null, 'prev') : index.openKeyCursor(range, 'prev')),
    zavIdbReq(index.openKeyCursor(range)),
  ]);
  if (!top || !bottom) return [];
  if (!still()) return undefined;
  const hi = top.primaryKey;
  const lo = bottom.primaryKey;
  if (typeof hi !== 'number' || typeof lo !== 'number') return undefined;
  const KeyRange = globalThis.IDBKeyRange;
  const rows = [];
  let upper = hi;
  let span = size * 2;
  let covered = 0;
  let read = 0;
  for (let first = true; ; first = false) {
    const lower = Math.max(lo, upper - span);
    const slice = await zavIdbReq(store.getAll(KeyRange.bound(lower, upper, false, !first)));
    for (let i = slice.length - 1; i >= 0 && rows.length < size; i -= 1) if (test(slice[i])) rows.push(slice[i]);
    covered += upper - lower;
    read += slice.length;
    if (rows.length >= size || lower <= lo) return rows;
    if (read >= size * READ_PER_ROW) return undefined;
    span = nextSpan(span, covered, rows.length, size - rows.length);
    upper = lower;
  }
}

// `key` moved back by `ms`: a date text, or an array key ending in one; null otherwise.
function keyBefore(key, ms) {
  if (Array.isArray(key)) {
    const last = key.length ? keyBefore(key[key.length - 1], ms) : null;
    return last === null ? null : [...key.slice(0, -1), last];
  }
  if (typeof key !== 'string') return null;
  const t = Date.parse(key);
  if (!Number.isFinite(t) || t - ms < -8.64e15) return null;
  return new Date(t - ms).toISOString();
}

// By index key: spans of time from the newest key down to the lowest.
async function bySpans(index, range, size) {
  const [top, bottom] = await Promise.all([
    zavIdbReq(index.openKeyCursor(range, 'prev')),
    zavIdbReq(index.openKeyCursor(range)),
  ]);
  if (!top) return [];
  const hi = top.key;
  const lo = bottom.key;
  const KeyRange = globalThis.IDBKeyRange;
  const rows = [];
  let upper = hi;
  let span = FIRST_SPAN_MS;
  let covered = 0;
  for (let n = 0; n < SLICES; n += 1) {
    const guess = keyBefore(hi, covered + span);
    if (guess === null || cmp(guess, upper) >= 0)
      return n === 0 ? null : cursorRest(index, lo, upper, size - rows.length).then((rest) => rows.concat(rest));
    const last = cmp(guess, lo) <= 0;
    const lower = last ? lo : guess;
    const slice = await zavIdbReq(index.getAll(KeyRange.bound(lower, upper, false, n > 0)));
    for (let i = slice.length - 1; i >= 0 && rows.length < size; i -= 1) rows.push(slice[i]);
    covered += span;
    if (rows.length >= size || last) return rows;
    span = nextSpan(span, covered, rows.length, size - rows.length);
    upper = lower;
  }
  return rows.concat(await cursorRest(index, lo, upper, size - rows.length));
}

/**
 * The first `size` records newest first of `storeName` whose `indexName`
 * key lies in `range` (from `spec`), as a backwards cursor on the index
 * gives them, in a few requests (one or two read-only transactions); null
 * when the keys allow no such read (the caller's cursor reads the page then).
 */
export async function zavFirstPage(db, storeName, indexName, spec, range, size) {
  const tx = db.transaction(storeName, 'readonly');
  const store = tx.objectStore(storeName);
  if (!store.indexNames.contains(indexName)) return null;
  const index = store.index(indexName);
  const keyPath = index.keyPath;
  if (!index.multiEntry && plainEq(spec, keyPath)) {
    const got = await byKeys(
      store,
      index,
      range,
      size,
      (r) => r?.[keyPath] === spec.eq,
      () => true,
      true,
    );
    if (got !== undefined) return got;
  } else if (keyPath === 'date' && !(spec && 'eq' in spec)) {
    const still = zavKeyOrderWatch(storeName);
    if (still) {
      const inRange = (r) => typeof r?.date === 'string' && zavSpecMatch(r.date, spec);
      const got = await byKeys(store, index, range, size, inRange, still);
      if (got !== undefined) return got;
    }
  }
  if (spec && 'eq' in spec) return null;
  return bySpans(db.transaction(storeName, 'readonly').objectStore(storeName).index(indexName), range, size);
}
