import { test, describe, mock } from 'node:test';
import assert from 'node:assert/strict';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { summaryOverlaps, summaryInside } from '../../../app/lib/stats-period.js';

const B = 'Main Branch';
const TODAY = '2025-06-15';
const inv = (fields) => ({
  branch: B,
  date: `${TODAY}T09:00:00.000Z`,
  paymentMethod: 'Cash',
  totalPayable: 0,
  profit: 0,
  taxAmount: 0,
  taxMode: 'disabled',
  ltoDiscount: 0,
  cashDiscount: 0,
  wholesaleDiscount: 0,
  specialDiscount: 0,
  sidePayments: [],
  ...fields,
});
const creditInv = (fields) =>
  inv({
    paymentMethod: 'Credit',
    customerId: 21,
    tenderedMethod: 'Cash',
    ...fields,
  });
const cn = (fields) => ({
  branch: B,
  date: `${TODAY}T11:00:00.000Z`,
  customerId: null,
  profit: 0,
  taxAmount: 0,
  ...fields,
});

const run = ({ sales = [], customers = [], creditNotes = [], summaries = [], from = TODAY, to = TODAY }) =>
  getAlignedPeriodStats(sales, customers, from, to, B, { loadCreditNotes: async () => creditNotes, summaries });

describe('period statistics', () => {
  const cases = [
    {
      name: 'a cash credit note on the day of a cash sale',
      sales: [inv({ totalPayable: 300, profit: 60 })],
      creditNotes: [cn({ totalPayable: 100, profit: 20, settlement: 'Cash' })],
      expect: {
        totalSales: 200,
        totalProfit: 40,
        cashSales: 300,
        cashDrawer: 200,
        cnCashRefund: 100,
        cnTotal: 100,
        cnCount: 1,
        totalInvoices: 1,
      },
    },
    {
      name: "a side payment today on last month's credit invoice",
      sales: [
        creditInv({
          date: '2025-05-10T09:00:00.000Z',
          totalPayable: 800,
          tenderedAmount: 250,
          creditAdded: 550,
          originalCreditAdded: 800,
          sidePayments: [
            { date: TODAY, amount: 250, method: 'Cash' },
            { date: '2025-05-20', amount: 0, method: 'Cash' },
          ],
        }),
      ],
      expect: {
        totalSales: 0,
        totalInvoices: 0,
        creditCollected: 250,
        creditCollInvoiceSide: 250,
        cashFromCredit: 250,
        cashFromPosCredit: 0,
        creditExtended: 0,
        creditNet: -250,
        cashDrawer: 250,
        paidCustomers: 1,
      },
    },
    {
      name: 'a credit invoice of 500 with 200 paid at the till digitally',
      sales: [
        creditInv({
          totalPayable: 500,
          tenderedAmount: 200,
          tenderedMethod: 'Digital',
          creditAdded: 300,
          originalCreditAdded: 300,
        }),
      ],
      expect: {
        totalSales: 500,
        creditExtended: 300,
        creditNet: 300,
        digitalFromPosCredit: 200,
        cashFromPosCredit: 0,
        digitalReceived: 200,
        cashPlusDigital: 200,
      },
    },
    {
      name: 'credit given without originalCreditAdded: still owed plus what was paid later',
      sales: [
        creditInv({
          totalPayable: 500,
          tenderedAmount: 150,
          creditAdded: 350,
          sidePayments: [{ date: '2025-06-20', amount: 100, method: 'Digital' }],
        }),
      ],
      expect: { creditExtended: 450, cashFromPosCredit: 50, creditCollected: 0, digitalFromCredit: 0 },
    },
    {
      name: 'a reversed invoice adds nothing anywhere',
      sales: [
        inv({ totalPayable: 300, profit: 60, isReversed: true }),
        creditInv({
          isReversed: true,
          totalPayable: 90,
          tenderedAmount: 40,
          originalCreditAdded: 50,
          sidePayments: [{ date: TODAY, amount: 40 }],
        }),
      ],
      expect: {
        totalSales: 0,
        totalInvoices: 0,
        totalProfit: 0,
        creditExtended: 0,
        creditCollected: 0,
        cashDrawer: 0,
        paidCustomers: 0,
      },
    },
    {
      name: 'other branches and other days do not count',
      sales: [
        inv({ totalPayable: 70, branch: 'North' }),
        inv({ totalPayable: 40, date: '2025-06-16T00:00:00.000Z' }),
        inv({ totalPayable: 5, paymentMethod: 'Digital' }),
      ],
      creditNotes: [cn({ totalPayable: 9, settlement: 'Cash', branch: 'North' })],
      expect: { totalSales: 5, digitalSales: 5, digitalFromSales: 5, totalInvoices: 1, cnTotal: 0, cnCount: 0 },
    },
    {
      name: 'discounts and tax by mode',
      sales: [
        inv({
          totalPayable: 100,
          taxAmount: 2.5,
          taxMode: 'inclusive',
          ltoDiscount: 1.1,
          cashDiscount: 2.2,
          wholesaleDiscount: 3.3,
          specialDiscount: 4.4,
        }),
        inv({ totalPayable: 200, taxAmount: 5, taxMode: 'exclusive', ltoDiscount: 0.01 }),
      ],
      creditNotes: [cn({ totalPayable: 50, taxAmount: 1.25, settlement: 'None' })],
      expect: {
        totalDiscounts: 11.01,
        totalTax: 6.25,
        taxIncl: 2.5,
        taxExcl: 5,
        cnTax: 1.25,
        totalSales: 250,
        cashDrawer: 300,
      },
    },
    {
      name: 'customer directory changes: credit given and payments by method',
      customers: [
        {
          id: 21,
          creditAdjustments: [
            { source: 'customer_directory', adjustment: 120, paymentDate: TODAY, date: `${TODAY}T10:00:00.000Z` },
            { source: 'customer_directory', adjustment: -80, paymentDate: TODAY, paymentMethod: 'Digital' },
            { source: 'customer_directory', adjustment: -30, date: `${TODAY}T12:00:00.000Z` },
            { source: 'invoice_payment', adjustment: -500, paymentDate: TODAY },
            { source: 'customer_directory', adjustment: -0.0004, paymentDate: TODAY },
            { source: 'customer_directory', adjustment: -70, paymentDate: '2025-06-14' },
          ],
        },
        { id: 22, creditAdjustments: [{ source: 'customer_directory', adjustment: -10, paymentDate: TODAY }] },
      ],
      expect: {
        creditExtended: 120,
        creditCollected: 120,
        creditCollDirectory: 120,
        digitalFromDirCredit: 80,
        cashFromDirCredit: 40,
        creditNet: 0,
        paidCustomers: 2,
        cashDrawer: 40,
        digitalReceived: 80,
      },
    },
    {
      name: 'credit note settlements: credit needs a customer, a split overrides the settlement',
      creditNotes: [
        cn({ totalPayable: 60, settlement: 'Credit', customerId: 21 }),
        cn({ totalPayable: 25, settlement: 'Credit', customerId: null }),
        cn({ totalPayable: 40, settlement: 'Digital' }),
        cn({
          totalPayable: 100,
          settlement: 'Cash',
          customerId: 21,
          settlementSplit: { cash: 30, digital: 20, credit: 50 },
        }),
      ],
      sales: [creditInv({ totalPayable: 400, tenderedAmount: 0, originalCreditAdded: 400, creditAdded: 400 })],
      expect: {
        cnTotal: 225,
        cnCount: 4,
        cnCreditReduction: 110,
        cnCashRefund: 30,
        cnDigitalRefund: 60,
        creditExtended: 290,
        creditExtendedGross: 400,
        creditNet: 290,
        totalSales: 175,
        cashDrawer: -30,
        digitalReceived: -60,
      },
    },
    {
      name: 'archived months wholly inside the range are added, partly inside left out and named; creditNet stays live',
      from: '2024-03-01',
      to: '2024-04-10',
      summaries: [
        {
          year: 2024,
          month: 3,
          totalSales: 1000,
          totalProfit: 100,
          totalTax: 10,
          taxIncl: 4,
          taxExcl: 6,
          creditExtended: 300,
          creditCollected: 50,
          invoiceCount: 12,
          cashSales: 600,
          digitalSales: 100,
          totalDiscounts: 7,
          cashInflows: 40,
          digitalInflows: 10,
        },
        { year: 2024, month: 5, totalSales: 999, invoiceCount: 9 },
        { year: 2024, month: 2, totalSales: 999, invoiceCount: 9 },
        { year: 2024, totalSales: 5, invoiceCount: 1 }, // a whole year
        { year: 2023, month: 13, totalSales: 999 }, // no valid month: the whole of 2023
      ],
      sales: [
        creditInv({ date: '2024-04-01T10:00:00.000Z', totalPayable: 80, tenderedAmount: 0, originalCreditAdded: 80 }),
      ],
      expect: {
        totalSales: 1080,
        totalProfit: 100,
        totalTax: 10,
        taxIncl: 4,
        taxExcl: 6,
        creditExtended: 380,
        creditCollected: 50,
        totalInvoices: 13,
        cashSales: 600,
        digitalSales: 100,
        totalDiscounts: 7,
        cashFromSales: 640,
        digitalFromSales: 110,
        creditNet: 80,
        cashDrawer: 640,
        digitalReceived: 110,
        cashPlusDigital: 750,
        archivedLeftOut: ['2024'],
      },
    },
    {
      name: 'a month only partly inside the range adds nothing',
      from: '2024-03-15',
      to: '2024-04-10',
      summaries: [{ year: 2024, month: 3, totalSales: 1000, invoiceCount: 12, cashSales: 600 }],
      expect: { totalSales: 0, totalInvoices: 0, cashFromSales: 0, archivedLeftOut: ['2024-03'] },
    },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const s = await run(c);
      const got = Object.fromEntries(Object.keys(c.expect).map((k) => [k, s[k]]));
      assert.deepEqual(got, c.expect);
    });
  }

  test('every output field is present and the invoice lists are returned', async () => {
    const sales = [
      inv({ totalPayable: 10 }),
      inv({ totalPayable: 10, date: '2025-01-01T00:00:00.000Z' }),
      inv({ isReversed: true }),
    ];
    const s = await run({ sales });
    const fields = [
      'totalSales',
      'totalInvoices',
      'cashSales',
      'digitalSales',
      'totalDiscounts',
      'totalTax',
      'taxIncl',
      'taxExcl',
      'totalProfit',
      'creditExtended',
      'creditExtendedGross',
      'creditCollected',
      'creditCollInvoiceSide',
      'creditCollDirectory',
      'creditNet',
      'paidCustomers',
      'cashFromSales',
      'cashFromCredit',
      'cashFromPosCredit',
      'cashFromDirCredit',
      'cashDrawer',
      'digitalFromSales',
      'digitalFromCredit',
      'digitalFromPosCredit',
      'digitalFromDirCredit',
      'digitalReceived',
      'cashPlusDigital',
      'cnTotal',
      'cnCount',
      'cnProfit',
      'cnTax',
      'cnCreditReduction',
      'cnCashRefund',
      'cnDigitalRefund',
    ];
    for (const f of fields) assert.equal(typeof s[f], 'number', f);
    assert.equal(s.branchSales.length, 2);
    assert.deepEqual(s.filtered, [sales[0]]);
  });

  test('open bounds take every day', async () => {
    const sales = [inv({ totalPayable: 10, date: '2019-01-01T00:00:00.000Z' }), inv({ totalPayable: 5 })];
    assert.equal((await run({ sales, from: '', to: '' })).totalSales, 15);
    assert.equal((await run({ sales, from: '', to: '2020-01-01' })).totalSales, 10);
  });

  test('credit notes that cannot be loaded leave their figures at 0', async () => {
    const error = mock.method(console, 'error', () => {});
    try {
      const s = await getAlignedPeriodStats([inv({ totalPayable: 300 })], [], TODAY, TODAY, B, {
        loadCreditNotes: async () => {
          throw new Error('disk');
        },
        summaries: [],
      });
      assert.deepEqual([s.totalSales, s.cnTotal, s.cnCount, s.cashDrawer], [300, 0, 0, 300]);
      assert.equal(error.mock.calls[0].arguments[0], 'CN stats error:');
    } finally {
      error.mock.restore();
    }
  });

  test('sums stay exact to the cent', async () => {
    const sales = Array.from({ length: 10 }, () => inv({ totalPayable: 0.1, profit: 0.07 }));
    const s = await run({ sales });
    assert.deepEqual([s.totalSales, s.totalProfit, s.cashDrawer], [1, 0.7, 1]);
  });
});

test('summary overlap by bounds', () => {
  const march = { year: 2024, month: 3 };
  const cases = [
    ['', '', true],
    ['2024-03-31', '', true],
    ['2024-04-01', '', false],
    ['', '2024-03-01', true],
    ['', '2024-02-29', false],
  ];
  for (const [from, to, expected] of cases) assert.equal(summaryOverlaps(march, from, to), expected, `${from}..${to}`);
});

test('summary wholly inside by bounds', () => {
  const march = { year: 2024, month: 3 };
  const cases = [
    ['', '', true],
    ['2024-03-01', '2024-03-31', true],
    ['2024-03-02', '', false],
    ['', '2024-03-30', false],
    ['2024-02-01', '2024-04-30', true],
  ];
  for (const [from, to, expected] of cases) assert.equal(summaryInside(march, from, to), expected, `${from}..${to}`);
});
