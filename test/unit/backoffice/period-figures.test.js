// One month of a shop worked out by hand: every dashboard figure and every
// Z report line, read from the database as the screens read it; the same
// month with its first invoices and a restock folded into an archived
// summary; and a range that holds only part of that archived month.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { MemoryStorage } from '../store/memory-storage.js';
import { dbTx } from '../../../app/store/db.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { zavLoadPurchaseLogs } from '../../../app/store/db-read.js';
import { invalidateCache } from '../../../app/store/cache.js';
import { zavStatKeysAll } from '../../../app/lib/stats-keys.js';
import {
  periodFigures,
  dashboardTexts,
  zReportSections,
  purchasesTotal,
  archivedNoteText,
} from '../../../app/lib/period-figures.js';

const B = 'Main Branch';
const SYM = 'Rs';
const at = (day) => `2025-${day}T10:00:00.000Z`;
const inv = (id, day, fields) => ({
  id,
  date: at(day),
  branch: B,
  customerId: null,
  profit: 0,
  taxAmount: 0,
  taxMode: 'inclusive',
  ltoDiscount: 0,
  cashDiscount: 0,
  wholesaleDiscount: 0,
  specialDiscount: 0,
  tenderedAmount: 0,
  creditAdded: 0,
  items: [],
  ...fields,
});

// I1 and I2 are the invoices the archive folds in the second run.
const SALES = [
  inv(1, '06-02', {
    paymentMethod: 'Cash',
    totalPayable: 1000,
    profit: 200,
    taxAmount: 50,
    ltoDiscount: 10,
    cashDiscount: 10,
  }),
  inv(2, '06-05', {
    paymentMethod: 'Digital',
    totalPayable: 500,
    profit: 100,
    taxAmount: 25,
    taxMode: 'exclusive',
    specialDiscount: 5,
  }),
  // 300 paid at the till in digital money, 200 cash inside June, 100 in July.
  inv(3, '06-10', {
    paymentMethod: 'Credit',
    customerId: 1,
    totalPayable: 800,
    profit: 160,
    tenderedAmount: 600,
    tenderedMethod: 'Digital',
    originalCreditAdded: 500,
    creditAdded: 200,
    sidePayments: [
      { date: '2025-06-20', amount: 200, method: 'Cash' },
      { date: '2025-07-02', amount: 100, method: 'Cash' },
    ],
  }),
  inv(4, '06-15', { paymentMethod: 'Cash', totalPayable: 300, profit: 60, isReversed: true }),
  inv(5, '06-12', { paymentMethod: 'Cash', totalPayable: 999, branch: 'North' }),
  // A May credit invoice paid off in June.
  inv(6, '05-20', {
    paymentMethod: 'Credit',
    customerId: 2,
    totalPayable: 200,
    originalCreditAdded: 200,
    creditAdded: 50,
    tenderedAmount: 150,
    sidePayments: [{ date: '2025-06-08', amount: 150, method: 'Digital' }],
  }),
  inv(7, '06-25', { paymentMethod: 'Cash', totalPayable: 400, profit: 80, taxAmount: 20, taxMode: 'exclusive' }),
  inv(8, '06-28', { paymentMethod: 'Digital', totalPayable: 250, profit: 50 }),
  inv(9, '07-01', { paymentMethod: 'Cash', totalPayable: 777, profit: 7 }),
];

const cn = (id, day, fields) => ({
  id,
  date: at(day),
  branch: B,
  customerId: null,
  type: 'INDEPENDENT',
  taxAmount: 0,
  ...fields,
});
const CREDIT_NOTES = [
  cn(1, '06-16', { totalPayable: 100, profit: 20, taxAmount: 5, settlement: 'Cash' }),
  cn(2, '06-18', { totalPayable: 150, profit: 30, settlement: 'Credit', customerId: 1 }),
  cn(3, '06-22', {
    type: 'FROM_INVOICE',
    originalInvoiceId: 3,
    totalPayable: 100,
    profit: 10,
    customerId: 1,
    settlement: 'Cash',
    settlementSplit: { cash: 20, digital: 30, credit: 50 },
  }),
  cn(4, '07-03', { totalPayable: 70, profit: 7, settlement: 'Cash' }),
];

const dirAdj = (adjustment, paymentDate, paymentMethod = null) => ({
  date: `${paymentDate}T09:00:00.000Z`,
  paymentDate,
  adjustment,
  paymentMethod,
  source: 'customer_directory',
});
const CUSTOMERS = [
  { id: 1, name: 'Corner Shop', balance: 0, creditAdjustments: [] },
  { id: 2, name: 'Market Stall', balance: 0, creditAdjustments: [] },
  {
    id: 3,
    name: 'Kiosk',
    balance: 0,
    creditAdjustments: [dirAdj(-120, '2025-06-11', 'Digital'), dirAdj(80, '2025-06-12')],
  },
  {
    id: 4,
    name: 'Bakery',
    balance: 0,
    creditAdjustments: [dirAdj(-60, '2025-06-30', 'Cash'), dirAdj(-999, '2025-05-31')],
  },
];

const LOGS = [
  { id: 1, date: at('06-03'), type: 'ADJUST_ADD', product: 'Tea', cost: 400 },
  { id: 2, date: at('06-04'), type: 'ADJUST_SUBTRACT', product: 'Tea', cost: 50 },
  { id: 3, date: at('06-17'), type: 'ADJUST_ADD', product: 'Tea', cost: -250 },
  { id: 4, date: at('07-01'), type: 'ADJUST_ADD', product: 'Tea', cost: 600 },
];

// What the archive makes of invoices 1 and 2 and the second restock.
const JUNE_SUMMARY = {
  year: 2025,
  month: 6,
  period: '2025-06',
  totalSales: 1500,
  totalProfit: 300,
  totalTax: 75,
  taxIncl: 50,
  taxExcl: 25,
  creditExtended: 0,
  creditCollected: 0,
  cashInflows: 0,
  digitalInflows: 0,
  invoiceCount: 2,
  cashSales: 1000,
  digitalSales: 500,
  totalDiscounts: 25,
  logCount: 1,
  logAdd: 1,
  purchases: 250,
};

async function seed({ archived }) {
  globalThis.localStorage = new MemoryStorage();
  await freshDb();
  invalidateCache();
  const put = (store, records) =>
    dbTx(store, 'readwrite', (s) => {
      for (const r of records) s.put(r);
    });
  const gone = archived ? new Set([1, 2]) : new Set();
  await put(
    'sales',
    zavStatKeysAll(structuredClone(SALES)).filter((s) => !gone.has(s.id)),
  );
  await put('credit_notes', CREDIT_NOTES);
  await put('customers', CUSTOMERS);
  await put(
    'inventory_logs',
    LOGS.filter((l) => !(archived && l.id === 3)),
  );
  if (archived) await put('archived_summaries', [JUNE_SUMMARY]);
}

// As the dashboard and the Z report read a range: streamed statistics and the purchases.
async function figuresOf(from, to) {
  const stats = await getAlignedPeriodStats(null, CUSTOMERS, from, to, B);
  return periodFigures(stats, purchasesTotal(await zavLoadPurchaseLogs(from, to), from, to));
}

// Worked by hand from the records above (June 2025, Main Branch).
const DASHBOARD = {
  'dash-gross-sales': 'Rs 2950.00', // 1000 + 500 + 800 + 400 + 250
  'dash-cn-total': '-Rs 350.00', // 100 + 150 + 100
  'dash-cn-count': '3',
  'dash-net-sales': 'Rs 2600.00',
  'dash-today-profit': 'Rs 530.00', // 590 - 60
  'dash-total-purchases': 'Rs 650.00', // |400| + |-250|
  'dash-total-credit': 'Rs 580.00', // 500 given on I3 + 80 on the customer screen
  'dash-credit-ext': 'Rs 0.00', // net credit: 580 - 200 - 530 is below 0
  'dash-credit-coll': 'Rs 530.00', // 200 + 150 + 120 + 60
  'dash-credit-cn': '-Rs 200.00',
  'dash-credit-collections-count': '4 customer(s) paid',
  'dash-total-tax': 'Rs 90.00', // 95 - 5
  'dash-tax-incl': 'Rs 50.00',
  'dash-tax-excl': 'Rs 45.00',
  'dash-cash-drawer': 'Rs 2830.00',
  'dash-cash-only': 'Rs 1540.00', // 1400 + 200 + 0 + 60 - 120
  'dash-digital-received': 'Rs 1290.00', // 750 + 150 + 300 + 120 - 30
  'dash-cash-from-sales': 'Rs 1400.00',
  'dash-cash-from-credit': 'Rs 200.00',
  'dash-cash-pos-credit': 'Rs 0.00',
  'dash-cash-dir-credit': 'Rs 60.00',
  'dash-cn-cash-refund': '-Rs 120.00', // 100 + 20
  'dash-digital-from-sales': 'Rs 750.00',
  'dash-digital-from-credit': 'Rs 150.00',
  'dash-digital-pos-credit': 'Rs 300.00', // 600 tendered - 300 paid later
  'dash-digital-dir-credit': 'Rs 120.00',
  'dash-cn-digital-refund': '-Rs 30.00',
  // No sale of an earlier day was reversed in June.
  'dash-rev-total': '-Rs 0.00',
  'dash-rev-count': '0',
  'dash-rev-cash-refund': '-Rs 0.00',
  'dash-rev-digital-refund': '-Rs 0.00',
};

const Z_REPORT = {
  columns: [
    {
      title: '💰 SALES SUMMARY',
      lines: [
        ['Gross Sales:', 'Rs 2950.00'],
        ['Credit Notes:', '-Rs 350.00 (3 CNs)'],
        ['Net Sales:', 'Rs 2600.00'],
        ['Total Invoices:', '5'],
        ['Cash Sales:', 'Rs 1400.00'],
        ['Digital Sales:', 'Rs 750.00'],
        ['Period Purchases:', 'Rs 650.00'],
      ],
    },
    {
      title: '📉 DISCOUNTS, TAX & PROFIT',
      lines: [
        ['Total Discounts:', 'Rs 25.00'],
        ['Total Tax Collected:', 'Rs 90.00'],
        ['├ Incl Tax:', 'Rs 50.00'],
        ['└ Excl Tax:', 'Rs 45.00'],
        ['Total Profit:', 'Rs 530.00'],
        ['├ CN Profit Reversal:', '-Rs 60.00'],
        ['Profit Margin:', '20.4%'], // 530 / 2600
      ],
    },
    {
      title: '💳 CREDIT SUMMARY',
      lines: [
        ['Credit Extended (Total Given):', 'Rs 580.00'],
        ['├ CN Credit Reduction:', '-Rs 200.00'],
        ['Credit Collected:', 'Rs 530.00'],
        ['Net Credit (Extended − Collected − CN):', 'Rs 0.00'], // 380 - 530 is below 0
        ['Customers Paid:', '4 customer(s)'],
      ],
    },
  ],
  inflows: {
    total: 'Rs 2830.00',
    split: 'Cash: Rs 1540.00 | Digital: Rs 1290.00',
    refunds: 'CN Cash Refund: -Rs 120.00 | CN Digital Refund: -Rs 30.00',
  },
  cash: [
    ['Cash Sales:', 'Rs 1400.00'],
    ['Cash Credit Collected:', 'Rs 200.00'],
    ['POS Partial (Cash):', 'Rs 0.00'],
    ['Directory Credit (Cash):', 'Rs 60.00'],
    ['CN Cash Refund:', '-Rs 120.00'],
    ['Total Cash:', 'Rs 1540.00'],
  ],
  digital: [
    ['Digital Sales:', 'Rs 750.00'],
    ['Digital Credit Collected:', 'Rs 150.00'],
    ['POS Partial (Digital):', 'Rs 300.00'],
    ['Directory Credit (Digital):', 'Rs 120.00'],
    ['CN Digital Refund:', '-Rs 30.00'],
    ['Total Digital:', 'Rs 1290.00'],
  ],
};

// Dashboard element -> the Z report line of the same figure.
const SAME_FIGURE = [
  ['dash-gross-sales', 'Gross Sales:'],
  ['dash-net-sales', 'Net Sales:'],
  ['dash-today-profit', 'Total Profit:'],
  ['dash-total-purchases', 'Period Purchases:'],
  ['dash-total-tax', 'Total Tax Collected:'],
  ['dash-tax-incl', '├ Incl Tax:'],
  ['dash-tax-excl', '└ Excl Tax:'],
  ['dash-total-credit', 'Credit Extended (Total Given):'],
  ['dash-credit-cn', '├ CN Credit Reduction:'],
  ['dash-credit-coll', 'Credit Collected:'],
  ['dash-credit-ext', 'Net Credit (Extended − Collected − CN):'],
  ['dash-cash-only', 'Total Cash:'],
  ['dash-digital-received', 'Total Digital:'],
  ['dash-cash-from-sales', 'Cash Sales:'],
  ['dash-cash-pos-credit', 'POS Partial (Cash):'],
  ['dash-digital-dir-credit', 'Directory Credit (Digital):'],
  ['dash-cn-digital-refund', 'CN Digital Refund:'],
];

describe('a month of figures', () => {
  for (const archived of [false, true]) {
    describe(archived ? 'with its first invoices and a restock archived' : 'all records live', () => {
      let fig;
      before(async () => {
        await seed({ archived });
        fig = await figuresOf('2025-06-01', '2025-06-30');
      });

      test('every dashboard figure', () => {
        const got = dashboardTexts(fig, SYM);
        for (const [id, text] of Object.entries(DASHBOARD)) assert.equal(got[id], text, id);
        assert.deepEqual(Object.keys(got).sort(), Object.keys(DASHBOARD).sort());
        assert.deepEqual(fig.archivedLeftOut, []);
      });

      test('every Z report line', () => {
        assert.deepEqual(zReportSections(fig, SYM), Z_REPORT);
      });

      test('the dashboard shows what the Z report shows under the same name', () => {
        const dash = dashboardTexts(fig, SYM);
        const z = zReportSections(fig, SYM);
        const lines = new Map([...z.columns.flatMap((c) => c.lines), ...z.cash, ...z.digital]);
        for (const [id, label] of SAME_FIGURE) assert.equal(dash[id], lines.get(label), `${id} and "${label}"`);
      });
    });
  }

  test('a range holding only part of an archived month leaves it out and names it', async () => {
    await seed({ archived: true });
    const fig = await figuresOf('2025-06-10', '2025-06-30');
    // Live from the 10th: I3 800 + I7 400 + I8 250, less 350 of credit notes; no purchase left live.
    assert.deepEqual(
      [fig.netSales, fig.grossSales, fig.totalInvoices, fig.cashSales, fig.digitalSales, fig.purchases, fig.profit],
      [1100, 1450, 3, 400, 250, 0, 230],
    );
    assert.deepEqual(fig.archivedLeftOut, ['2025-06']);
    assert.match(archivedNoteText(fig.archivedLeftOut), /^Archived month left out: 2025-06 — only partly inside/);
    // The same month chosen whole counts it again.
    assert.equal((await figuresOf('2025-06-01', '2025-06-30')).netSales, 2600);
  });
});
