// A reversal on the invoice's own day takes it out of that day; one on a
// later day leaves the closed day as it was printed and books the sale and
// the money given back on the day of the reversal. Through the real reversal
// commit and the statistics' own day reads.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { periodFigures, zReportSections, dashboardTexts } from '../../../app/lib/period-figures.js';
import { zavReverseInvoiceCommit } from '../../../app/registers/invoice-reverse.js';

const BRANCH = 'Main Branch';
const DAY1 = '2026-05-04';
const DAY2 = '2026-05-05';
const TEA = { id: 1, name: 'Tea', piecesPerCarton: 12, stock: 0, batches: [] };
const sale = (id, fields) => ({
  id,
  date: `${DAY1}T10:00:00.000Z`,
  branch: BRANCH,
  items: [{ product: { id: 1, name: 'Tea', piecesPerCarton: 12 }, ctn: 1, pcs: 0 }],
  freePiecesApplied: [],
  creditAdded: 0,
  originalCreditAdded: 0,
  taxAmount: 0,
  isReversed: false,
  status: 'Paid',
  sidePayments: [],
  ...fields,
});
// Day 1: a cash sale of 300, a digital one of 200 and a credit sale of 150 paid in full by digital at the till.
const SALES = [
  sale(1, { paymentMethod: 'Cash', totalPayable: 300, tenderedAmount: 300, profit: 60, taxAmount: 10 }),
  sale(2, { paymentMethod: 'Digital', totalPayable: 200, tenderedAmount: 200, profit: 40 }),
  sale(3, { paymentMethod: 'Credit', totalPayable: 150, tenderedAmount: 150, tenderedMethod: 'Digital', profit: 30 }),
];

const figures = async (day) => periodFigures(await getAlignedPeriodStats(null, [], day, day, BRANCH));
const picked = (f) => ({
  gross: f.grossSales,
  net: f.netSales,
  invoices: f.totalInvoices,
  profit: f.profit,
  tax: f.tax,
  cash: f.cashDrawer,
  digital: f.digitalReceived,
  reversed: f.revTotal,
  reversedCount: f.revCount,
  cashBack: f.revCashRefund,
  digitalBack: f.revDigitalRefund,
});
const NOTHING = { gross: 0, net: 0, invoices: 0, profit: 0, tax: 0, cash: 0, digital: 0 };
const NONE_BACK = { reversed: 0, reversedCount: 0, cashBack: 0, digitalBack: 0 };
const reverse = (id, at) =>
  zavReverseInvoiceCommit(id, { now: new Date(at), user: 'owner', branch: BRANCH, promos: [], products: [] });

describe('a reversal and the days it touches', () => {
  beforeEach(async () => {
    await freshDb();
    await dbTx('products', 'readwrite', (s) => s.put(structuredClone(TEA)));
    await dbTx('sales', 'readwrite', (s) => SALES.forEach((x) => s.put(structuredClone(x))));
  });

  const DAY1_AS_SOLD = {
    gross: 650,
    net: 650,
    invoices: 3,
    profit: 130,
    tax: 10,
    cash: 300,
    digital: 350,
    ...NONE_BACK,
  };
  const CASES = [
    // invoice reversed, when, day 1 after it, day 2 after it
    [
      'cash sale on its own day',
      1,
      `${DAY1}T18:00:00.000Z`,
      { ...DAY1_AS_SOLD, gross: 350, net: 350, invoices: 2, profit: 70, tax: 0, cash: 0 },
      { ...NOTHING, ...NONE_BACK },
    ],
    [
      'cash sale the next day',
      1,
      `${DAY2}T00:00:00.000Z`,
      DAY1_AS_SOLD,
      {
        ...NOTHING,
        net: -300,
        profit: -60,
        tax: -10,
        cash: -300,
        reversed: 300,
        reversedCount: 1,
        cashBack: 300,
        digitalBack: 0,
      },
    ],
    [
      'digital sale the next day',
      2,
      `${DAY2}T09:00:00.000Z`,
      DAY1_AS_SOLD,
      {
        ...NOTHING,
        net: -200,
        profit: -40,
        digital: -200,
        reversed: 200,
        reversedCount: 1,
        cashBack: 0,
        digitalBack: 200,
      },
    ],
    [
      'credit sale paid digitally at the till, the next day',
      3,
      `${DAY2}T09:00:00.000Z`,
      DAY1_AS_SOLD,
      {
        ...NOTHING,
        net: -150,
        profit: -30,
        digital: -150,
        reversed: 150,
        reversedCount: 1,
        cashBack: 0,
        digitalBack: 150,
      },
    ],
  ];
  for (const [what, id, at, day1, day2] of CASES) {
    test(what, async () => {
      assert.deepEqual(picked(await figures(DAY1)), DAY1_AS_SOLD, 'day 1 as printed');
      await reverse(id, at);
      const stored = await dbTx('sales', 'readonly', (s) => s.get(id));
      assert.deepEqual(
        [stored.isReversed, stored.reversedAt, stored.reversedBy],
        [true, new Date(at).toISOString(), 'owner'],
      );
      assert.deepEqual(picked(await figures(DAY1)), day1, 'day 1 after the reversal');
      assert.deepEqual(picked(await figures(DAY2)), day2, 'day 2');
      // A range over both days counts the sale once and takes it back once: as if it never was.
      const both = periodFigures(await getAlignedPeriodStats(null, [], DAY1, DAY2, BRANCH));
      assert.equal(both.netSales, 650 - SALES[id - 1].totalPayable);
    });
  }

  test("the reversal day's Z report and dashboard say what was given back", async () => {
    await reverse(1, `${DAY2}T09:00:00.000Z`);
    const day2 = await figures(DAY2);
    const z = zReportSections(day2, 'Rs');
    assert.deepEqual(z.columns[0].lines.slice(0, 4), [
      ['Gross Sales:', 'Rs 0.00'],
      ['Credit Notes:', '-Rs 0.00 (0 CNs)'],
      ['Reversed (Earlier Days):', '-Rs 300.00 (1 invoice(s))'],
      ['Net Sales:', 'Rs -300.00'],
    ]);
    assert.deepEqual(z.cash.slice(-2), [
      ['Reversal Cash Refund:', '-Rs 300.00'],
      ['Total Cash:', 'Rs -300.00'],
    ]);
    assert.match(z.inflows.refunds, /Reversal Refund: -Rs 300\.00$/);
    const dash = dashboardTexts(day2, 'Rs');
    assert.deepEqual(
      [dash['dash-rev-total'], dash['dash-rev-count'], dash['dash-rev-cash-refund'], dash['dash-cash-only']],
      ['-Rs 300.00', '1', '-Rs 300.00', 'Rs -300.00'],
    );
    // Day 1 prints as it did: no reversal line.
    assert.ok(
      !zReportSections(await figures(DAY1), 'Rs').columns[0].lines.some(([label]) => label.startsWith('Reversed')),
    );
  });
});
