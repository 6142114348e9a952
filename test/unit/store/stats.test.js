import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, dbTx } from '../../../app/store/db.js';
import { zavLoadSalesForStats } from '../../../app/store/db-read.js';
import { getAlignedPeriodStats, zavChartBuckets } from '../../../app/store/stats.js';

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

  test('candles: non-reversed invoices of the branch, start included, end excluded', async () => {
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
        ['15a', 300, 60, 0, 1],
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
