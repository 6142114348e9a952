// Counts of a date range while keys follow dates: the range is the keys
// from its first record to its last, so its count is a count of keys, with
// no walk through the date index (which WebKit pays most for).
import { readTx } from './db-batch.js';
import { zavKeyOrderWatch } from './key-order.js';

/**
 * How many records of `storeName` are dated in `range` (an IDBKeyRange of
 * dates) — only whether more than `over` when given: a number, or a
 * boolean with `over` — read by key; null when keys do not follow dates.
 */
export async function zavKeyedCount(storeName, range, over = null) {
  const still = zavKeyOrderWatch(storeName);
  if (!still) return null;
  return readTx(storeName, (s, resolve, reject) => {
    if (!s.indexNames.contains('date')) {
      resolve(null);
      return;
    }
    const index = s.index('date');
    const first = index.openKeyCursor(range);
    const last = index.openKeyCursor(range, 'prev');
    const fail = (req) => () => reject(req.error);
    first.onerror = fail(first);
    last.onerror = fail(last);
    last.onsuccess = () => {
      // A commit since the question: the index answers.
      if (!still()) return resolve(null);
      if (!first.result || !last.result) return resolve(over === null ? 0 : false);
      const lo = first.result.primaryKey;
      const hi = last.result.primaryKey;
      const counting = s.count(globalThis.IDBKeyRange.bound(lo, hi));
      counting.onerror = fail(counting);
      counting.onsuccess = () => resolve(over === null ? counting.result : counting.result > over);
      return undefined;
    };
  });
}
