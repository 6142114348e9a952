// The dashboard candles of past days, kept between loads and patched by
// each commit: after every kind of write they equal candles read afresh
// (the kept days dropped first), by day and by week.
import 'fake-indexeddb/auto';
import { test, describe, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx, zavCommit, zavIdbReq } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { zavCacheDrop, zavCacheGet } from '../../../app/store/cache.js';
import { zavChartBuckets, zavCandlesFor, getAlignedPeriodStats } from '../../../app/store/stats.js';
import { buildTimeframeBuckets } from '../../../app/backoffice/dashboard/charts.js';
import { zavCommitSale } from '../../../app/selling/sale-commit.js';
import { zavReverseInvoiceCommit } from '../../../app/registers/invoice-reverse.js';
import { zavRsClear, zavRsPut } from '../../../app/safety/backup-io.js';
import { localDayKey } from '../../../app/lib/ranges.js';
import { freshDb } from '../../support/fresh-db.js';

const NOW = new Date(2026, 2, 10, 15, 30);
const BR = 'Main Branch';
const KEPT = 'candles';
// `n` days before NOW's day, at `hour` local time.
const ago = (n, hour = 10) => new Date(2026, 2, 10 - n, hour).toISOString();
const TEA = { id: 1, name: 'Tea', piecesPerCarton: 12, costPrice: 6, basePricePiece: 10, stock: 500 };

// Two weeks of invoices: each day one of the branch, one of another branch; a
// few reversed on their own day or later, some on credit; credit notes too.
const SEED = Array.from({ length: 15 }, (_, n) => [
  { id: 10 * n + 1, date: ago(n), totalPayable: 100 + n, profit: 20 + n, creditAdded: n % 3 ? 0 : 40 },
  { id: 10 * n + 2, date: ago(n, 12), branch: 'North', totalPayable: 55, profit: 5 },
  ...(n % 4 === 1
    ? [{ id: 10 * n + 3, date: ago(n, 9), totalPayable: 70, profit: 9, isReversed: true, reversedAt: ago(n, 11) }]
    : []),
  ...(n % 5 === 2
    ? [{ id: 10 * n + 4, date: ago(n, 9), totalPayable: 30, profit: 3, isReversed: true, reversedAt: ago(0) }]
    : []),
])
  .flat()
  .map((inv) => ({ branch: BR, paymentMethod: 'Cash', items: [], user: 'owner', ...inv }));
const NOTES = [
  { id: 1, date: ago(2, 16), branch: BR, profit: 4, originalInvoiceId: 21 },
  { id: 2, date: ago(6, 16), branch: BR, profit: 6, originalInvoiceId: 61 },
];

const shown = (buckets) =>
  buckets.map(({ label, sales, profit, credit, count }) => ({ label, sales, profit, credit, count }));
const candles = async (tf, now = NOW, branch = BR) =>
  shown(await zavChartBuckets(tf, branch, { buckets: buildTimeframeBuckets(tf, now), now }));
async function fresh(tf, now = NOW, branch = BR) {
  zavCacheDrop(KEPT);
  return candles(tf, now, branch);
}
const saleRecord = async (id) => dbTx('sales', 'readonly', (s) => s.get(id));
const putSale = (record) => dbTx('sales', 'readwrite', (s) => s.put(record));

function sale(date, { editing = null, cartons = 1 } = {}) {
  const total = 120 * cartons;
  return zavCommitSale(
    {
      saleRecord: {
        date,
        customerId: null,
        items: [{ product: TEA, ctn: cartons, pcs: 0 }],
        totalPayable: total,
        tenderedAmount: total,
        creditAdded: 0,
        paymentMethod: 'Cash',
        status: 'Paid',
        profit: 48 * cartons,
        isReversed: false,
        sidePayments: [],
        user: 'owner',
        branch: BR,
      },
      editingId: editing?.id ?? null,
      originalInvoice: editing,
      stockDeltas: [[1, -12 * cartons]],
      editLogs: [],
      paymentMethod: 'Cash',
      creditAdded: 0,
      tenderedAmount: total,
      totalPayable: total,
    },
    { now: NOW },
  );
}

// [kind, write, whether the kept days are dropped, whether a past day's candle changes]
const WRITES = [
  ['a sale today', () => sale(NOW.toISOString()), false, false],
  [
    'an edit of an old invoice that changes its amount',
    async () => sale(ago(3), { editing: await saleRecord(31), cartons: 3 }),
    false,
    true,
  ],
  [
    'an edit that moves an old invoice to another day',
    async () => sale(ago(5), { editing: await saleRecord(31) }),
    false,
    true,
  ],
  [
    'an edit that moves an invoice out of the candles',
    async () => putSale({ ...(await saleRecord(41)), date: ago(40) }),
    false,
    true,
  ],
  [
    'an edit that moves an invoice from long ago into the candles',
    async () => {
      await zavRsPut('sales', [{ id: 900, date: ago(40), branch: BR, totalPayable: 999, profit: 99, items: [] }]);
      await fresh('1d');
      await putSale({ ...(await saleRecord(900)), date: ago(2) });
    },
    false,
    true,
  ],
  ['an invoice moved to the branch', async () => putSale({ ...(await saleRecord(52)), branch: BR }), false, true],
  [
    'a reversal on the invoice’s own day',
    () => zavReverseInvoiceCommit(51, { now: new Date(ago(5, 18)), user: 'owner', branch: BR }),
    false,
    true,
  ],
  [
    'a reversal today of an old invoice',
    () => zavReverseInvoiceCommit(71, { now: NOW, user: 'owner', branch: BR }),
    false,
    false,
  ],
  [
    'a credit note dated on an old day',
    () => dbTx('credit_notes', 'readwrite', (s) => s.add({ date: ago(4, 17), branch: BR, profit: 11 })),
    false,
    true,
  ],
  ['a credit note deleted', () => dbTx('credit_notes', 'readwrite', (s) => s.delete(2)), false, true],
  [
    'a payment on an old credit invoice',
    async () => {
      const inv = await saleRecord(31);
      await putSale({
        ...inv,
        status: 'Paid',
        sidePayments: [{ amount: 40, date: NOW.toISOString(), method: 'Cash' }],
      });
    },
    false,
    false,
  ],
  ['a delete of an old invoice', () => dbTx('sales', 'readwrite', (s) => s.delete(81)), false, true],
  [
    'a cursor update that moves every invoice of a day',
    () =>
      dbTx('sales', 'readwrite', (s) => {
        const req = s.index('date').openCursor(IDBKeyRange.bound(ago(8, 0), ago(7, 0)));
        req.onsuccess = () => {
          const c = req.result;
          if (!c) return;
          const inv = c.value;
          inv.date = ago(1, 8); // the cursor's value itself changed before the update
          c.update(inv);
          c.continue();
        };
      }),
    false,
    true,
  ],
  [
    'one invoice written twice in one commit',
    () =>
      zavCommit(['sales'], async (tx) => {
        const s = tx.objectStore('sales');
        const inv = await zavIdbReq(s.get(91));
        await zavIdbReq(s.put({ ...inv, totalPayable: 5, date: ago(2) }));
        await zavIdbReq(s.put({ ...inv, totalPayable: 7, date: ago(3) }));
      }),
    false,
    true,
  ],
  [
    'a restore',
    async () => {
      await zavRsClear('sales');
      await zavRsPut(
        'sales',
        SEED.slice(0, 10).map((inv) => ({ ...inv, totalPayable: 1 })),
      );
    },
    true,
    true,
  ],
  ['a range delete', () => dbTx('sales', 'readwrite', (s) => s.delete(IDBKeyRange.bound(20, 60))), true, true],
  ['a clear of the credit notes', () => zavRsClear('credit_notes'), true, true],
];

describe('kept candles', () => {
  before(async () => {
    await freshDb();
    state.ltoPromos = [];
    state.taxConfig = null;
  });
  beforeEach(async () => {
    for (const store of ['sales', 'credit_notes', 'products']) await zavRsClear(store);
    await zavRsPut('products', [structuredClone(TEA)]);
    await zavRsPut('sales', structuredClone(SEED));
    await zavRsPut('credit_notes', structuredClone(NOTES));
  });

  for (const [kind, write, dropped, changes] of WRITES) {
    test(kind, async () => {
      // Every timeframe's days are kept before the write, so that it patches them all.
      const was = { day: await fresh('1d'), week: await candles('1w'), month: await candles('1m') };
      await write();
      assert.equal(zavCacheGet(KEPT) === undefined, dropped, dropped ? 'dropped' : 'kept and patched');
      const kept = {
        day: await candles('1d'),
        week: await candles('1w'),
        month: await candles('1m'),
        north: await candles('1d', NOW, 'North'),
      };
      const past = (list) => list.slice(0, -1);
      assert.equal(
        JSON.stringify(past(kept.day)) !== JSON.stringify(past(was.day)) ||
          JSON.stringify(past(kept.week)) !== JSON.stringify(past(was.week)),
        changes,
        'whether a past candle moved',
      );
      assert.deepEqual(kept.day, await fresh('1d'), 'by day');
      assert.deepEqual(kept.week, await fresh('1w'), 'by week');
      assert.deepEqual(kept.month, await fresh('1m'), 'by month');
      assert.deepEqual(kept.north, await fresh('1d', NOW, 'North'), 'another branch');
    });
  }

  test('at midnight today becomes a past day and is read, the kept days stay', async () => {
    await candles('1d');
    await sale(NOW.toISOString(), { cartons: 2 });
    const tomorrow = new Date(2026, 2, 11, 0, 5);
    const kept = await candles('1d', tomorrow);
    assert.ok(zavCacheGet(KEPT).days.has(localDayKey(NOW)), 'the day that ended is kept');
    assert.equal(kept.at(-2).count, 2, 'the day that ended has its sale');
    assert.deepEqual(kept, await fresh('1d', tomorrow));
  });

  test('candles fed by the statistics’ read of today equal those read', async () => {
    await sale(NOW.toISOString());
    const day = localDayKey(NOW);
    const buckets = buildTimeframeBuckets('1d', NOW);
    const fed = zavCandlesFor(buckets, BR, day, day, NOW);
    await getAlignedPeriodStats(null, [], day, day, BR, { onInvoice: fed.feed });
    const drawn = shown(await zavChartBuckets('1d', BR, { buckets, shared: { ...fed, today: day }, now: NOW }));
    assert.equal(drawn.at(-1).count, 2, 'the seeded invoice and the sale');
    assert.deepEqual(drawn, await fresh('1d'));
  });
});
