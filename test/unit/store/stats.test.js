import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, dbTx } from '../../../app/store/db.js';
import { zavLoadSalesForStats } from '../../../app/store/db-read.js';
import { getAlignedPeriodStats, zavChartBuckets, zavCandlesFor } from '../../../app/store/stats.js';
import { freshDb } from '../../support/fresh-db.js';

const add = (store, rec) => dbTx(store, 'readwrite', (s) => s.add(rec));

describe('statistics read from the database', () => {
  before(async () => {
    await initDB();
    const sales = [
      {
        date: '2025-06-15T08:00:00.000Z',
        branch: 'Main Branch',
        paymentMethod: 'Cash',
        totalPayable: 300,
        profit: 60,
        creditAdded: 0,
      },
      {
        date: '2025-05-10T08:00:00.000Z',
        branch: 'Main Branch',
        paymentMethod: 'Credit',
        totalPayable: 500,
        profit: 50,
        creditAdded: 300,
        originalCreditAdded: 500,
        tenderedAmount: 200,
        sidePayments: [{ date: '2025-06-15', amount: 200, method: 'Digital' }],
      },
      {
        date: '2025-06-15T13:00:00.000Z',
        branch: 'Main Branch',
        paymentMethod: 'Credit',
        totalPayable: 90,
        profit: 9,
        creditAdded: 90,
        originalCreditAdded: 90,
        tenderedAmount: 0,
      },
      {
        date: '2025-06-15T14:00:00.000Z',
        branch: 'Main Branch',
        paymentMethod: 'Cash',
        totalPayable: 1000,
        profit: 100,
        isReversed: true,
      },
      { date: '2025-06-14T23:30:00.000Z', branch: 'North', paymentMethod: 'Cash', totalPayable: 40, profit: 4 },
      { date: 'garbage', branch: 'Main Branch', paymentMethod: 'Cash', totalPayable: 1, profit: 1 },
    ];
    for (const s of sales) await add('sales', s);
    await add('credit_notes', {
      date: '2025-06-15T10:00:00.000Z',
      branch: 'Main Branch',
      totalPayable: 100,
      profit: 20,
      taxAmount: 0,
      settlement: 'Cash',
      type: 'INDEPENDENT',
    });
    await add('credit_notes', {
      date: '2025-06-16T10:00:00.000Z',
      branch: 'Main Branch',
      totalPayable: 7,
      profit: 1,
      taxAmount: 0,
      settlement: 'Cash',
      type: 'INDEPENDENT',
    });
    await add('archived_summaries', {
      year: 2025,
      month: 6,
      period: '2025-06',
      totalSales: 11,
      invoiceCount: 1,
      cashSales: 11,
      cashInflows: 0,
      digitalInflows: 0,
    });
  });

  test('a day of the dashboard: credit notes from the store; the archived month holding the day is left out and named', async () => {
    const sales = await zavLoadSalesForStats('2025-06-15', '2025-06-15');
    const s = await getAlignedPeriodStats(sales, [], '2025-06-15', '2025-06-15', 'Main Branch');
    assert.deepEqual(
      [
        s.totalSales,
        s.totalInvoices,
        s.cnTotal,
        s.cnCashRefund,
        s.creditCollected,
        s.digitalFromCredit,
        s.creditExtended,
        s.cashDrawer,
        s.digitalReceived,
      ],
      [290, 2, 100, 100, 200, 200, 90, 200, 200],
    );
    assert.deepEqual(s.archivedLeftOut, ['2025-06']);
  });

  test('candles: non-reversed invoices of the branch less its credit notes, start included, end excluded', async () => {
    const buckets = [
      { start: new Date('2025-06-14T00:00:00.000Z'), end: new Date('2025-06-15T00:00:00.000Z'), label: '14' },
      { start: new Date('2025-06-15T00:00:00.000Z'), end: new Date('2025-06-15T13:00:00.000Z'), label: '15a' },
      { start: new Date('2025-06-15T13:00:00.000Z'), end: new Date('2025-06-16T00:00:00.000Z'), label: '15b' },
    ];
    const got = await zavChartBuckets('1d', 'Main Branch', { buckets });
    assert.deepEqual(
      got.map((b) => [b.label, b.sales, b.profit, b.credit, b.count]),
      [
        ['14', 0, 0, 0, 0],
        ['15a', 300, 40, 0, 1], // profit 60 less the credit note's 20
        ['15b', 90, 9, 90, 1],
      ],
    );
    const north = await zavChartBuckets('1d', 'North', { buckets });
    assert.deepEqual(
      north.map((b) => b.sales),
      [40, 0, 0],
    );
  });
});

describe('candles filled by the statistics read of a range', () => {
  const DAY = 86400000;
  const start = Date.parse('2025-07-01T00:00:00.000Z');
  const buckets = Array.from({ length: 10 }, (_, i) => ({
    start: new Date(start + (3 + i) * DAY),
    end: new Date(start + (4 + i) * DAY),
    label: String(i),
  }));
  before(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (let i = 0; i < 90; i += 1) {
        const date = new Date(start + i * 4 * 3600000).toISOString(); // 15 days, six a day
        s.add({
          date,
          branch: i % 7 === 0 ? 'North' : 'Main Branch',
          isReversed: i % 11 === 0,
          paymentMethod: i % 3 ? 'Cash' : 'Credit',
          totalPayable: 10 + i,
          profit: i,
          creditAdded: i % 3 ? 0 : 5,
          // Paid days later: the statistics see it again through the payment day.
          sidePayments: i % 3 ? [] : [{ date: new Date(Date.parse(date) + 4 * DAY).toISOString(), amount: 1 }],
        });
      }
    });
  });
  const ranges = [
    ['one day inside the candles', '2025-07-08', '2025-07-08'],
    ['the whole month', '2025-07-01', '2025-07-31'],
    ['starting inside the candles', '2025-07-10', '2025-07-20'],
    ['ending inside the candles', '2025-06-01', '2025-07-05'],
    ['before the candles', '2025-06-01', '2025-07-02'],
    ['after the candles', '2025-07-14', '2025-07-30'],
  ];
  for (const [what, from, to] of ranges) {
    test(what, async () => {
      const alone = await zavChartBuckets('1d', 'Main Branch', { buckets });
      const shared = zavCandlesFor(buckets, 'Main Branch', from, to);
      await getAlignedPeriodStats(null, [], from, to, 'Main Branch', { onInvoice: shared.feed });
      assert.deepEqual(await zavChartBuckets('1d', 'Main Branch', { shared }), alone);
      assert.ok(alone.some((b) => b.count > 0));
    });
  }
  test('a range that ends before it starts gives nothing to share', () => {
    assert.equal(zavCandlesFor(buckets, 'Main Branch', '2025-07-09', '2025-07-08'), null);
  });
});
