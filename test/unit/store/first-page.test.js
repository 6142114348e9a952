// A register's first page read in a few requests is exactly the page a
// backwards cursor on the index gives (the same rows, ties newest key
// first), whatever the keys: with gaps, equal dates, numbered out of date
// order, dates the time spans cannot step through, fewer or more records
// than a page.
import 'fake-indexeddb/auto';
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { zavIndexPage } from '../../../app/store/db-page.js';
import { getRecentLogs } from '../../../app/store/db-read.js';
import { zavCheckKeyOrder } from '../../../app/store/key-order.js';
import { zavSpecToRange, zavDateSpec } from '../../../app/lib/ranges.js';
import { freshDb } from '../../support/fresh-db.js';

const PAGE = 50;
const HOUR = 3600000;
const at = (hours) => new Date(Date.UTC(2026, 2, 1) + hours * HOUR).toISOString();
const DAY = '2026-03-03';

// The old read: a backwards cursor on the index, one step per row.
function cursorPage(storeName, indexName, spec, size) {
  return new Promise((resolve, reject) => {
    const rows = [];
    const req = state.db
      .transaction(storeName, 'readonly')
      .objectStore(storeName)
      .index(indexName)
      .openCursor(zavSpecToRange(spec), 'prev');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const c = req.result;
      if (!c || rows.length >= size) return resolve(rows);
      rows.push(c.value.id);
      return c.continue();
    };
  });
}

// Cursor steps taken while `fn` runs, to see that the page came from slices.
async function cursorsDuring(fn) {
  const Index = globalThis.IDBIndex.prototype;
  const open = Index.openCursor;
  let n = 0;
  Index.openCursor = function counted(...args) {
    n += 1;
    return open.apply(this, args);
  };
  try {
    return { result: await fn(), cursors: n };
  } finally {
    Index.openCursor = open;
  }
}

const sale = (id, hours, method = id % 4 ? 'Cash' : 'Credit') => ({ id, date: at(hours), paymentMethod: method });
const range = (n, f) => Array.from({ length: n }, (_, i) => f(i));

// name, invoices, whether keys follow dates, whether the page may need the cursor
const STORES = [
  ['keys with gaps', range(300, (i) => sale(1 + i * 7 + (i % 5), i)), true, false],
  ['equal dates', range(180, (i) => sale(i + 1, 50 + Math.floor(i / 60))), true, false],
  ['hourly on many days', range(400, (i) => sale(i + 1, i / 4)), true, false],
  ['numbered out of date order', range(300, (i) => sale(i + 1, (i * 37) % 300)), false, false],
  ['out of order, ties', range(240, (i) => sale(240 - i, 40 + Math.floor(i / 30))), false, false],
  ['49 records', range(49, (i) => sale(i + 1, i * 2)), true, false],
  ['50 records', range(50, (i) => sale(i + 1, i * 2)), true, false],
  ['51 records', range(51, (i) => sale(i + 1, i * 2)), true, false],
  ['51 out of order', range(51, (i) => sale(52 - i, i * 2)), false, false],
  [
    'dates in another form',
    range(120, (i) => ({ ...sale(i + 1, 0), date: `2026-03-0${1 + (i % 5)} 1${i % 10}:00` })),
    false,
    true,
  ],
  ['some dates numbers', range(120, (i) => ({ ...sale(i + 1, i), date: i % 3 ? at(i) : i })), false, true],
];

const SPECS = [
  ['all', 'date', null],
  ['one day', 'date', zavDateSpec(DAY, DAY)],
  ['from a day on', 'date', zavDateSpec(DAY, '')],
  ['credit only', 'paymentMethod', { eq: 'Credit' }],
  ['none such', 'paymentMethod', { eq: 'Cheque' }],
];

describe('first pages in a few requests', () => {
  after(() => freshDb());
  for (const [name, invoices, ordered, mayUseCursor] of STORES) {
    test(name, async () => {
      await freshDb();
      await dbTx('sales', 'readwrite', (s) => invoices.forEach((r) => s.put(r)));
      assert.equal(await zavCheckKeyOrder('sales'), ordered, 'whether keys follow dates');
      for (const [what, index, spec] of SPECS) {
        const want = await cursorPage('sales', index, spec, PAGE);
        const { result, cursors } = await cursorsDuring(() => zavIndexPage('sales', index, spec, 0, PAGE));
        assert.deepEqual(
          result.rows.map((r) => r.id),
          want,
          what,
        );
        if (!mayUseCursor || index !== 'date') assert.equal(cursors, 0, `${what}: read without a cursor`);
      }
    });
  }

  test('rare matches: the page is the cursor page', async () => {
    await freshDb();
    // Past the records the slices may read before they reach the lowest match.
    const rare = new Set([1, 10000, 19990]);
    const invoices = range(20000, (i) => sale(i + 1, i / 10, rare.has(i + 1) ? 'Credit' : 'Cash'));
    await dbTx('sales', 'readwrite', (s) => invoices.forEach((r) => s.put(r)));
    const spec = { eq: 'Credit' };
    const want = await cursorPage('sales', 'paymentMethod', spec, PAGE);
    const { result } = await cursorsDuring(() => zavIndexPage('sales', 'paymentMethod', spec, 0, PAGE));
    assert.deepEqual(
      result.rows.map((r) => r.id),
      want,
    );
    assert.equal(want.length, 3);
  });

  test('the newest stock log entries equal the cursor read', async () => {
    await freshDb();
    const logs = range(300, (i) => ({ id: i + 1, date: at((i * 53) % 280), type: 'RESTOCK' }));
    await dbTx('inventory_logs', 'readwrite', (s) => logs.forEach((r) => s.put(r)));
    for (const limit of [1, 120, 299, 300, 301]) {
      const want = await cursorPage('inventory_logs', 'date', null, limit);
      const { result, cursors } = await cursorsDuring(() => getRecentLogs(limit));
      assert.deepEqual(
        result.map((r) => r.id),
        want,
        `newest ${limit}`,
      );
      assert.equal(cursors, 0, 'read without a cursor');
    }
  });

  test('credit notes by type and day equal the cursor page', async () => {
    await freshDb();
    const types = ['FROM_INVOICE', 'INDEPENDENT'];
    const notes = range(260, (i) => ({ id: i + 1, type: types[i % 3 ? 0 : 1], date: at((i * 13) % 200) }));
    await dbTx('credit_notes', 'readwrite', (s) => notes.forEach((r) => s.put(r)));
    const day = zavDateSpec(DAY, DAY);
    for (const [index, spec] of [
      ['date', null],
      ['date', day],
      ['type_date', { lo: ['INDEPENDENT', ''], hi: ['INDEPENDENT', '\uffff'] }],
      ['type_date', { lo: ['FROM_INVOICE', day.lo], hi: ['FROM_INVOICE', day.hi], hiOpen: true }],
    ]) {
      const want = await cursorPage('credit_notes', index, spec, PAGE);
      const { result, cursors } = await cursorsDuring(() => zavIndexPage('credit_notes', index, spec, 0, PAGE));
      assert.deepEqual(
        result.rows.map((r) => r.id),
        want,
        `${index} ${JSON.stringify(spec)}`,
      );
      assert.equal(cursors, 0, 'read without a cursor');
    }
  });
});
