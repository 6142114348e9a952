import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { zavDateSpec, zavLogsDateSpec, zavSpecMatch, zavSpecToRange, dayList } from '../../../app/lib/ranges.js';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import * as read from '../../../app/store/db-read.js';
import { zavSlimSale } from '../../../app/store/slim.js';
import { MemoryStorage } from './memory-storage.js';
import { dropDb, freshDb } from '../../support/fresh-db.js';
import { zavBatchEach } from '../../../app/store/db-batch.js';

describe('range specs', () => {
  test('date specs and the plain-value test', () => {
    // Local midnights: the cases hold in the zone the tests run in.
    const midnight = (d) => new Date(2024, 2, d).toISOString();
    assert.equal(zavDateSpec('', ''), null);
    assert.deepEqual(zavDateSpec('2024-03-01', '2024-03-05'), { lo: midnight(1), hi: midnight(6), hiOpen: true });
    assert.deepEqual(zavDateSpec('', '2024-03-05'), { hi: midnight(6), hiOpen: true });
    assert.equal(zavLogsDateSpec(null, undefined), null);
    assert.deepEqual(zavLogsDateSpec('2024-03-01', '2024-03-05'), zavDateSpec('2024-03-01', '2024-03-05'));
    assert.deepEqual(zavDateSpec('soon', 'later'), { lo: 'soon', hi: 'later\uffff' }, 'no day: the text compare');

    const toOnly = zavDateSpec('', '2024-03-05');
    const just = (iso, ms) => new Date(Date.parse(iso) + ms).toISOString();
    const cases = [
      [just(midnight(6), -1), toOnly, true],
      ['2019-01-01T00:00:00.000Z', toOnly, true],
      [midnight(6), toOnly, false],
      [midnight(1), zavDateSpec('2024-03-01', ''), true],
      [just(midnight(1), -1), zavDateSpec('2024-03-01', ''), false],
      [5, { eq: 5 }, true],
      ['5', { eq: 5 }, false],
      [undefined, { lo: 'a' }, false],
      [undefined, null, true],
    ];
    for (const [value, spec, expected] of cases)
      assert.equal(zavSpecMatch(value, spec), expected, `${value} in ${JSON.stringify(spec)}`);
    const range = zavSpecToRange(toOnly);
    assert.equal(range.includes(just(midnight(6), -1)), true);
    assert.equal(range.includes(midnight(6)), false, 'the next midnight is outside');
    assert.throws(() => zavSpecToRange(zavDateSpec('2024-03-09', '2024-03-01')), { name: 'DataError' });
  });
});

const SALES = [
  {
    date: '2024-03-01T08:00:00.000Z',
    paymentMethod: 'Cash',
    customerId: 1,
    items: [{ product: { id: 9, name: 'Tea', piecesPerCarton: 12 }, ctn: 2, pcs: 1.5 }],
  },
  { date: '2024-03-05T23:30:00.000Z', paymentMethod: 'Credit', customerId: 2, creditAdded: 0, items: [] },
  { date: '2024-02-10T10:00:00.000Z', paymentMethod: 'Credit', customerId: 2, creditAdded: 40, items: [] },
  {
    date: '2024-01-10T10:00:00.000Z',
    paymentMethod: 'Credit',
    customerId: 1,
    creditAdded: 0,
    sidePayments: [{ date: '2024-03-02', amount: 1 }],
    items: [],
  },
  {
    date: '2024-03-06T00:00:00.000Z',
    paymentMethod: 'Credit',
    customerId: 1,
    creditAdded: 0,
    sidePayments: [{ date: '2024-03-07', amount: 3 }],
    items: [],
  },
];
const LOGS = [
  { date: '2024-03-02T09:00:00.000Z', type: 'ADJUST_ADD', cost: 50, product: 'Tea' },
  { date: '2024-03-03T09:00:00.000Z', type: 'ADJUST_SUBTRACT', cost: 5, product: 'Tea' },
];

async function seed() {
  for (const s of SALES) await dbTx('sales', 'readwrite', (st) => st.add(s));
  for (const l of LOGS) await dbTx('inventory_logs', 'readwrite', (st) => st.add(l));
  await dbTx('archived_summaries', 'readwrite', (st) =>
    st.add({ year: 2024, month: 2, period: '2024-02', purchases: 70 }),
  );
  await dbTx('archived_summaries', 'readwrite', (st) =>
    st.add({ year: 2023, month: 5, period: '2023-05', purchases: 9 }),
  );
}

// The same reader expectations hold over IndexedDB and over the local storage fallback.
for (const mode of ['indexeddb', 'localstorage']) {
  describe(`readers (${mode})`, () => {
    before(async () => {
      globalThis.localStorage = new MemoryStorage();
      if (mode === 'indexeddb') {
        await freshDb();
      } else {
        await dropDb();
        state.storageMode = 'localstorage';
      }
      await seed();
    });

    test('range loads and counts, including a to-date only and an inverted range', async () => {
      const ids = (list) => list.map((s) => s.id);
      assert.deepEqual(ids(await read.zavLoadSalesRange('2024-03-01', '2024-03-05')), [1, 2]);
      assert.deepEqual(ids(await read.zavLoadSalesRange('', '2024-03-05')), [4, 3, 1, 2]);
      assert.deepEqual(await read.zavLoadSalesRange('2024-03-09', '2024-03-01'), []);
      assert.equal(await read.zavCountSalesRange('2024-03-09', '2024-03-01'), 0);
      assert.equal(await read.zavCountSalesRange('', ''), 5);
      assert.equal(await read.zavCountLogsRange('2024-03-02', '2024-03-02'), 1);
      assert.equal(
        await read.zavCursorEach('sales', 'date', zavDateSpec('2024-03-09', '2024-03-01'), () => assert.fail()),
        0,
      );
      assert.deepEqual((await read.zavLoadSalesRange('2024-03-01', '2024-03-01'))[0].lite, [[9, 'Tea', 25.5]]);
      assert.deepEqual(ids(await read.zavLoadCustomerSales('2')), [2, 3]);
    });

    test('a walk stops when its function returns false; a missing index tests the field', async () => {
      const seen = [];
      await read.zavCursorEach('sales', null, null, (s) => {
        seen.push(s.id);
        return seen.length < 2;
      });
      assert.deepEqual(seen, [1, 2]);
      const byField = [];
      await read.zavCursorEach('inventory_logs', 'type', { eq: 'ADJUST_ADD' }, (l) => {
        byField.push(l.id);
      });
      assert.deepEqual(byField, [1]);
    });

    test('statistics loads add, once, the invoices outside the range that owe or were paid inside it', async () => {
      const stats = await read.zavLoadSalesForStats('2024-03-01', '2024-03-05');
      assert.deepEqual(stats.map((s) => s.id).sort(), [1, 2, 3, 4]);
      assert.ok(stats.every((s) => !('items' in s)));
      // An archived month counts only when wholly inside the range.
      const logged = { type: 'ADJUST_ADD', date: '2024-03-02T09:00:00.000Z', cost: 50 };
      assert.deepEqual(await read.zavLoadPurchaseLogs('2024-02-15', '2024-03-05'), [logged]);
      assert.deepEqual(await read.zavLoadPurchaseLogs('2024-02-01', '2024-03-05'), [
        logged,
        { type: 'ADJUST_ADD', date: '2024-02-01', cost: 70 },
      ]);
    });

    test('newest first, key batches and the highest key', async () => {
      assert.deepEqual(
        (await read.getRecentFromIndex('sales', 'date', 2)).map((s) => s.id),
        [5, 2],
      );
      assert.deepEqual(
        (await read.getRecentLogs(10)).map((l) => l.id),
        [2, 1],
      );
      assert.deepEqual(
        (await read.zavDsReadBatch('sales', null, 2)).map((s) => s.id),
        [1, 2],
      );
      assert.deepEqual(
        (await read.zavDsReadBatch('sales', 3, 10)).map((s) => s.id),
        [4, 5],
      );
      assert.equal(await read.zavDsMaxKey('sales'), 5);
      assert.equal(await read.zavDsMaxKey('drafts'), 0);
    });
  });
}

test('zavSlimSale drops the lines and heavy fields and counts pieces per line', () => {
  const inv = {
    id: 3,
    total: 9,
    businessTitle: 'X',
    userRole: 'admin',
    freePiecesApplied: [],
    items: [
      { product: { id: 1, name: 'A', piecesPerCarton: 0 }, ctn: 2, pcs: 1 },
      { product: { id: 2, name: 'B', piecesPerCarton: 6 }, ctn: 1, pcs: 0.333 },
      { ctn: 1, pcs: 1 },
    ],
  };
  const slim = zavSlimSale(inv);
  assert.deepEqual(slim, {
    id: 3,
    total: 9,
    lite: [
      [1, 'A', 3],
      [2, 'B', 6.33],
    ],
  });
  assert.ok(inv.items, 'the original keeps its lines');
  assert.deepEqual(zavSlimSale(slim).lite, slim.lite, 'slimming twice keeps the triples');
});

describe('telling a range over the guard without counting it', () => {
  before(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (const day of ['2024-05-01', '2024-05-02', '2024-05-02', '2024-05-03', '2024-06-01'])
        s.add({ date: `${day}T10:00:00.000Z` });
    });
  });
  const cases = [
    ['2024-05-01', '2024-05-31', 3, true],
    ['2024-05-01', '2024-05-31', 4, false],
    ['2024-05-02', '2024-05-02', 1, true],
    ['2024-05-02', '2024-05-02', 2, false],
    ['2024-07-01', '2024-07-31', 0, false],
    ['', '', 4, true],
    ['', '', 5, false],
  ];
  for (const [from, to, limit, over] of cases) {
    test(`${from || 'start'} to ${to || 'today'}, more than ${limit}: ${over}`, async () => {
      assert.equal(await read.zavSalesMoreThan(from, to, limit), over);
      assert.equal((await read.zavCountSalesRange(from, to)) > limit, over, 'agrees with the count');
    });
  }
});

describe('days of a range', () => {
  const cases = [
    ['2024-02-27', '2024-03-01', Infinity, ['2024-02-27', '2024-02-28', '2024-02-29', '2024-03-01']],
    ['2024-12-31', '2025-01-01', Infinity, ['2024-12-31', '2025-01-01']],
    ['2024-03-02', '2024-03-01', Infinity, []],
    ['2024-03-01', '2024-03-03', 2, null],
    ['2024-13-01', '2024-13-02', Infinity, null],
    ['', '2024-03-01', Infinity, null],
  ];
  for (const [from, to, max, want] of cases) {
    test(`${from || 'start'} to ${to}${max < Infinity ? `, at most ${max}` : ''}`, () => {
      assert.deepEqual(dayList(from, to, max), want);
    });
  }
});

describe('batch walks', () => {
  test('refuse a multi-entry index, which they cannot page through', async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => s.add({ date: '2024-05-01T10:00:00.000Z', statKeys: [1] }));
    await assert.rejects(
      zavBatchEach('sales', 'statKeys', { eq: 1 }, () => {}),
      /multi-entry/,
    );
  });
});
