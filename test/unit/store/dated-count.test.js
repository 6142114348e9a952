// Counts of a date range of the invoices, by key while keys follow dates:
// the same counts, and the same answer at a limit and just past it, as
// through the date index, also once the invoices are numbered out of order.
import 'fake-indexeddb/auto';
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { zavCheckKeyOrder } from '../../../app/store/key-order.js';
import { zavCountSalesRange, zavSalesMoreThan } from '../../../app/store/db-read.js';
import { zavSpecToRange, zavDateSpec } from '../../../app/lib/ranges.js';
import { freshDb } from '../../support/fresh-db.js';

const HOUR = 3600000;
const at = (hours) => new Date(Date.UTC(2026, 2, 1) + hours * HOUR).toISOString();
// Five a day, with gaps in the numbers.
const ORDERED = Array.from({ length: 60 }, (_, i) => ({ id: 3 * i + 1, date: at(Math.floor(i / 5) * 24 + (i % 5)) }));
const SHUFFLED = ORDERED.map((r, i) => ({ ...r, id: ((i * 7) % 60) + 1 }));

const indexCount = (from, to) =>
  dbTx('sales', 'readonly', (s) => s.index('date').count(zavSpecToRange(zavDateSpec(from, to))));

// Index counts asked for while `fn` runs.
async function indexCountsDuring(fn) {
  const Index = globalThis.IDBIndex.prototype;
  const count = Index.count;
  let n = 0;
  Index.count = function counted(...args) {
    n += 1;
    return count.apply(this, args);
  };
  try {
    await fn();
    return n;
  } finally {
    Index.count = count;
  }
}

const RANGES = [
  ['one day', '2026-03-03', '2026-03-03'],
  ['a few days', '2026-03-02', '2026-03-05'],
  ['from a day on', '2026-03-10', ''],
  ['up to a day', '', '2026-03-02'],
  ['a day with none', '2026-04-20', '2026-04-21'],
];

describe('counts of a date range', () => {
  for (const [store, invoices, ordered] of [
    ['numbered in date order', ORDERED, true],
    ['numbered out of order', SHUFFLED, false],
  ]) {
    test(store, async () => {
      await freshDb();
      await dbTx('sales', 'readwrite', (s) => invoices.forEach((r) => s.put(r)));
      assert.equal(await zavCheckKeyOrder('sales'), ordered);
      for (const [name, from, to] of RANGES) {
        const want = await indexCount(from, to);
        let got;
        const viaIndex = await indexCountsDuring(async () => {
          got = [
            await zavCountSalesRange(from, to),
            await zavSalesMoreThan(from, to, want),
            await zavSalesMoreThan(from, to, want - 1),
          ];
        });
        assert.deepEqual(got, [want, false, true], name);
        if (ordered) assert.equal(viaIndex, 0, `${name}: counted by key`);
      }
    });
  }
});
