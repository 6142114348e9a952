// A shop's day is its local calendar day: the figures of one day, read from
// the store as the dashboard and the Z report read them, are the same
// hand-worked figures in every time zone.
import 'fake-indexeddb/auto';
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, dbTx } from '../../../app/store/db.js';
import { getAlignedPeriodStats, zavChartBuckets } from '../../../app/store/stats.js';
import { localDayBounds } from '../../../app/lib/ranges.js';
import { zavLoadPurchaseLogs } from '../../../app/store/db-read.js';
import { periodFigures, purchasesTotal, zReportSections } from '../../../app/lib/period-figures.js';
import { zavSlimSale } from '../../../app/lib/slim-sale.js';
import { freshDb, oldDb } from '../../support/fresh-db.js';
import { inZone, ZONES } from '../../support/zone.js';

const B = 'Main Branch';
const DAY = '2027-01-03';
// A local time on DAY (offset: days after it), as the till stores it.
const at = (h, m, offset = 0) => new Date(2027, 0, 3 + offset, h, m).toISOString();
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());

const sale = (id, fields) => ({
  id,
  branch: B,
  paymentMethod: 'Cash',
  customerId: null,
  profit: 0,
  taxAmount: 0,
  taxMode: 'disabled',
  sidePayments: [],
  items: [],
  ...fields,
});

// Each record just inside or just outside the day's local midnights.
function seed() {
  return {
    sales: [
      sale(1, { date: at(2, 30), totalPayable: 300, tenderedAmount: 300, profit: 60 }),
      sale(2, { date: at(23, 30, -1), totalPayable: 1000, tenderedAmount: 1000, profit: 100 }),
      sale(3, {
        date: at(23, 50),
        paymentMethod: 'Credit',
        customerId: 7,
        totalPayable: 500,
        tenderedAmount: 200,
        tenderedMethod: 'Cash',
        creditAdded: 300,
        originalCreditAdded: 300,
        profit: 50,
      }),
      sale(4, {
        date: at(10, 0, -10),
        paymentMethod: 'Credit',
        customerId: 8,
        totalPayable: 400,
        tenderedAmount: 80,
        creditAdded: 320,
        originalCreditAdded: 400,
        sidePayments: [
          { date: at(9, 0), amount: 40, method: 'Cash' },
          { date: '2027-01-02', amount: 25, method: 'Cash' },
          { date: at(0, 10, 1), amount: 15, method: 'Digital' },
        ],
      }),
    ],
    customers: [
      {
        id: 7,
        creditAdjustments: [
          { source: 'customer_directory', adjustment: -100, paymentDate: DAY, paymentMethod: 'Cash', date: at(23, 55) },
          { source: 'customer_directory', adjustment: -50, paymentDate: '2027-01-02', date: at(23, 0, -1) },
        ],
      },
    ],
    notes: [
      { id: 1, branch: B, date: at(12, 0), totalPayable: 20, profit: 4, taxAmount: 0, settlement: 'Cash' },
      { id: 2, branch: B, date: at(0, 10, 1), totalPayable: 70, profit: 9, taxAmount: 0, settlement: 'Cash' },
    ],
    logs: [
      { id: 1, type: 'ADJUST_ADD', date: at(0, 5), cost: 80 },
      { id: 2, type: 'ADJUST_ADD', date: at(23, 59, -1), cost: 999 },
    ],
  };
}

async function store(records) {
  await freshDb();
  const put = (name, list) => dbTx(name, 'readwrite', (s) => list.forEach((r) => s.put(r)));
  await put('sales', records.sales);
  await put('credit_notes', records.notes);
  await put('inventory_logs', records.logs);
}

async function dayFigures(customers) {
  const stats = await getAlignedPeriodStats(null, customers, DAY, DAY, B, { summaries: [] });
  return periodFigures(stats, purchasesTotal(await zavLoadPurchaseLogs(DAY, DAY), DAY, DAY));
}

// Worked by hand: sales 300 + 500, returned 20; cash 300 + 40 paid + 200 at the till + 100 on account − 20.
const EXPECTED = {
  grossSales: 800,
  netSales: 780,
  cnTotal: 20,
  totalInvoices: 2,
  profit: 106,
  purchases: 80,
  creditGiven: 300,
  creditCollected: 140,
  paidCustomers: 2,
  cashFromSales: 300,
  cashFromCredit: 40,
  cashFromPosCredit: 200,
  cashFromDirCredit: 100,
  cnCashRefund: 20,
  cashDrawer: 620,
  digitalReceived: 0,
};

describe('the figures of one local day', () => {
  for (const zone of ZONES) {
    test(`in ${zone}`, () =>
      inZone(zone, async () => {
        const records = seed();
        await store(records);
        const f = await dayFigures(records.customers);
        const got = Object.fromEntries(Object.keys(EXPECTED).map((k) => [k, f[k]]));
        assert.deepEqual(got, EXPECTED);
        const z = zReportSections(f, 'Rs');
        assert.deepEqual(z.columns[0].lines[0], ['Gross Sales:', 'Rs 800.00']);
        assert.deepEqual(z.cash.at(-1), ['Total Cash:', 'Rs 620.00']);
        // The day's candle and its neighbours: the trend shows the day's own sales and profit.
        const day = (d) => localDayBounds(d);
        const buckets = ['2027-01-02', DAY, '2027-01-04'].map((d) => ({ start: day(d).lo, end: day(d).hi, label: d }));
        const candles = await zavChartBuckets('1d', B, { buckets });
        assert.deepEqual(
          candles.map((c) => [c.sales, c.profit]),
          [
            [1000, 100],
            [f.grossSales, f.profit],
            [0, -9],
          ],
        );
      }));
  }
});

describe('the upgrade fills the day keys again in the local zone', () => {
  test('a payment time stored under its UTC day moves to its local day, slim copy too', () =>
    inZone('Asia/Karachi', async () => {
      // 21:30 UTC on the 2nd is 02:30 on the 3rd in Karachi.
      const invoice = sale(1, {
        date: '2026-12-20T10:00:00.000Z',
        paymentMethod: 'Credit',
        customerId: 8,
        totalPayable: 100,
        creditAdded: 60,
        sidePayments: [{ date: '2027-01-02T21:30:00.000Z', amount: 40, method: 'Cash' }],
        statKeys: [1, '2027-01-02'],
      });
      const other = sale(2, { date: '2026-12-21T10:00:00.000Z', totalPayable: 5 });
      await oldDb(14, { sales: ['date', ['statKeys', { multiEntry: true }]] }, (tx) => {
        const slim = tx.db.createObjectStore('sales_slim', { keyPath: 'id' });
        slim.createIndex('date', 'date');
        slim.createIndex('statKeys', 'statKeys', { multiEntry: true });
        for (const inv of [invoice, other]) {
          tx.objectStore('sales').put(inv);
          slim.put(zavSlimSale(inv));
        }
      });
      await initDB();
      const [upgraded] = await all('sales');
      assert.deepEqual(upgraded.statKeys, [1, '2027-01-03']);
      assert.deepEqual(await all('sales_slim'), (await all('sales')).map(zavSlimSale));
      for (const name of ['sales', 'sales_slim'])
        assert.deepEqual(await dbTx(name, 'readonly', (s) => s.index('statKeys').getAllKeys(DAY)), [1], name);
      const f = periodFigures(await getAlignedPeriodStats(null, [], DAY, DAY, B, { summaries: [] }));
      assert.equal(f.cashFromCredit, 40);
    }));
});
