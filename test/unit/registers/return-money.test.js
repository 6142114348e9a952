// The money of a return against an invoice: refunds never exceed what was
// paid on it less what earlier returns gave back, a credit reduction pays
// off the invoice's own debt without touching its day's figures, and Smart
// Split only proposes what the save accepts. Commits on a real IndexedDB.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { freshDb } from '../../support/fresh-db.js';
import { zavCommitCreditNote } from '../../../app/selling/credit-note-commit.js';
import { refundLeft } from '../../../app/lib/invoice-money.js';
import {
  paymentBreakdown,
  offeredLines,
  returnedLines,
  priceReturn,
  cnSmartSplitAmounts,
  cnSplitCheck,
  returnPlan,
  returnRecord,
} from '../../../app/registers/credit-notes/return-math.js';

const DAY1 = '2026-03-01';
const NOW = new Date('2026-03-10T09:30:00.000Z');
// 12 a carton at 108, 9 a piece.
const P = {
  id: 1,
  name: 'Juice',
  piecesPerCarton: 12,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
};
const WHO = { branch: 'Main Branch', businessTitle: 'ZAV', user: 'owner', role: 'admin' };
// Two cartons (216) on credit to customer 3.
const invoice = (over = {}) => ({
  id: 5,
  date: `${DAY1}T10:00:00.000Z`,
  branch: 'Main Branch',
  paymentMethod: 'Credit',
  priceMode: 'NORMAL',
  customerId: 3,
  taxMode: 'disabled',
  taxRate: 0,
  items: [{ product: P, ctn: 2, pcs: 0 }],
  totalPayable: 216,
  profit: 0,
  tenderedAmount: 0,
  tenderedMethod: 'Cash',
  creditAdded: 216,
  originalCreditAdded: 216,
  sidePayments: [],
  status: 'Unpaid / Partial',
  ...over,
});
const all = (s) => dbTx(s, 'readonly', (st) => st.getAll());
const stores = async () =>
  Object.fromEntries(
    await Promise.all(['sales', 'customers', 'credit_notes', 'products'].map(async (s) => [s, await all(s)])),
  );

async function seed(inv, balance = 1000) {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => s.put({ ...P, stock: 0, batches: [] }));
  await dbTx('customers', 'readwrite', (s) => s.put({ id: 3, name: 'Shop', balance, creditLedger: [] }));
  await dbTx('sales', 'readwrite', (s) => s.put(structuredClone(inv)));
}

// Returns `pieces` of the stored invoice settled by `split` (credit defaults to the rest of the value).
async function giveBack(pieces, split) {
  const inv = (await all('sales'))[0];
  const offered = offeredLines(inv, new Map());
  const lines = returnedLines(offered, [pieces]);
  const { totals } = priceReturn(inv, lines, null);
  const s = { cash: 0, digital: 0, ...split };
  if (s.credit === undefined) s.credit = Math.max(0, totals.total - s.cash - s.digital);
  const { plan, free } = returnPlan(inv, lines, offered, 'CN-000001', s);
  return zavCommitCreditNote(plan, returnRecord(inv, lines, totals, s, free, WHO, NOW), { now: NOW, who: WHO });
}

beforeEach(() => {
  state.ltoPromos = [];
  state.productsList = [P];
  state.customersList = [];
  state.taxConfig = null;
  state.currencySymbol = 'Rs';
});

describe('the refund cap', () => {
  const PART_PAID = {
    tenderedAmount: 100,
    sidePayments: [{ date: DAY1, amount: 40, method: 'Digital' }],
    creditAdded: 116,
  };
  const CASH = { paymentMethod: 'Cash', tenderedAmount: 216, creditAdded: 0, originalCreditAdded: 0, status: 'Paid' };
  const CASES = [
    // what, invoice, earlier returns [pieces, split], this return [pieces, split], refused with [asked, left] or null
    ['nothing paid: no cash', {}, [], [24, { cash: 0.01, credit: 0 }], ['0.01', '0.00']],
    ['nothing paid: all as credit reduction', {}, [], [24, {}], null],
    ['part paid: up to what was paid at the till and later', PART_PAID, [], [24, { cash: 60, digital: 40 }], null],
    ['part paid: a cent past it', PART_PAID, [], [24, { cash: 60.01, digital: 40 }], ['100.01', '100.00']],
    [
      'two returns: the second gets what the first left',
      PART_PAID,
      [[6, { cash: 54, credit: 0 }]],
      [12, { digital: 46 }],
      null,
    ],
    [
      'two returns: a cent past what the first left',
      PART_PAID,
      [[6, { cash: 54, credit: 0 }]],
      [12, { digital: 46.01 }],
      ['46.01', '46.00'],
    ],
    ['paid in full at the till: the whole value back', CASH, [], [24, { cash: 216 }], null],
    ['paid in full, after a refund of 54', CASH, [[6, { cash: 54 }]], [18, { cash: 162.01 }], ['162.01', '162.00']],
  ];
  for (const [what, over, earlier, [pieces, split], refused] of CASES) {
    test(what, async () => {
      await seed(invoice(over));
      for (const [n, s] of earlier) await giveBack(n, s);
      const before = await stores();
      if (!refused) {
        await giveBack(pieces, split);
        assert.equal((await all('credit_notes')).length, earlier.length + 1);
        return;
      }
      await assert.rejects(giveBack(pieces, split), (err) => {
        assert.equal(err.code, 'REFUND');
        assert.match(err.message, new RegExp(`\\(Rs ${refused[0]}\\).*ZAV-5.*\\(Rs ${refused[1]}\\)`));
        return true;
      });
      assert.deepEqual(await stores(), before, 'a refused return writes nothing');
    });
  }
});

describe("a credit reduction settles its invoice's own debt", () => {
  const CASES = [
    // what, invoice, pieces returned as credit, stored credit and status after
    ['part of the debt', {}, 6, 162, 'Unpaid / Partial'],
    ['the whole debt', {}, 24, 0, 'Paid'],
    [
      'more than the invoice still owes stops at 0',
      { tenderedAmount: 150, creditAdded: 66, sidePayments: [{ date: DAY1, amount: 150, method: 'Cash' }] },
      12,
      0,
      'Paid',
    ],
    [
      'an invoice stored before the credit at sale time was kept',
      { originalCreditAdded: undefined },
      6,
      162,
      'Unpaid / Partial',
    ],
  ];
  for (const [what, over, pieces, left, status] of CASES) {
    test(what, async () => {
      await seed(invoice(over));
      const dayBefore = await getAlignedPeriodStats(null, [], DAY1, DAY1, 'Main Branch');
      await giveBack(pieces, {});
      const [inv] = await all('sales');
      assert.deepEqual([inv.creditAdded, inv.status], [left, status]);
      // The slim copy the statistics read follows in the same transaction.
      const [slim] = await all('sales_slim');
      assert.deepEqual([slim.creditAdded, slim.status], [left, status]);
      assert.deepEqual(
        await getAlignedPeriodStats(null, [], DAY1, DAY1, 'Main Branch'),
        dayBefore,
        'the invoice day is unchanged',
      );
    });
  }

  test('a refund alone leaves the debt as it was', async () => {
    await seed(invoice({ tenderedAmount: 100, creditAdded: 116 }));
    await giveBack(6, { cash: 54, credit: 0 });
    assert.equal((await all('sales'))[0].creditAdded, 116);
  });
});

describe("Smart Split's proposals", () => {
  test('are always accepted by the check and the save', () => {
    const invoices = [
      invoice({ paymentMethod: 'Cash', tenderedAmount: 216, creditAdded: 0 }),
      invoice({ paymentMethod: 'Digital', tenderedAmount: 216, creditAdded: 0 }),
    ];
    for (const till of [0, 40, 216])
      for (const method of ['Cash', 'Digital'])
        for (const side of [0, 50]) {
          if (till + side > 216) continue;
          const sidePayments = side ? [{ date: DAY1, amount: side, method: 'Digital' }] : [];
          invoices.push(
            invoice({
              tenderedAmount: till + side,
              tenderedMethod: method,
              sidePayments,
              creditAdded: 216 - till - side,
            }),
          );
        }
    let tried = 0;
    for (const inv of invoices)
      for (const refunded of [0, 30, 300])
        for (const [hasCustomer, owed] of [
          [false, 0],
          [true, 0],
          [true, 20],
          [true, 1000],
        ])
          for (const value of [0.01, 54, 107.99, 216]) {
            const notes = refunded ? [{ settlementSplit: { cash: refunded, digital: 0, credit: 0 } }] : [];
            const limits = { owed, refundLeft: refundLeft(inv, notes), invoiceNo: 'ZAV-5' };
            const split = cnSmartSplitAmounts(paymentBreakdown(inv), value, hasCustomer, limits);
            const where = JSON.stringify({
              inv: [inv.paymentMethod, inv.tenderedAmount, inv.sidePayments.length],
              refunded,
              owed,
              value,
              split,
            });
            const check = cnSplitCheck(value, split, limits, 'Rs');
            assert.deepEqual([check.ok, check.error], [true, ''], where);
            assert.ok(split.cash + split.digital <= limits.refundLeft + 0.009, where);
            assert.ok(split.credit <= (hasCustomer ? owed : 0) + 0.009, where);
            assert.ok(Math.min(split.cash, split.digital, split.credit) >= 0, where);
            tried += 1;
          }
    assert.equal(tried, 12 * 3 * 4 * 4);
  });
});
