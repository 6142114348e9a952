// Returns against an invoice and the credit note commit: the price of a
// return worked out by hand, what is left per line after earlier notes, the
// refund split, and that a failed commit leaves every store as it was.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { freshDb } from '../../support/fresh-db.js';
import { zavCommitCreditNote, creditedPieces } from '../../../app/selling/credit-note-commit.js';
import {
  paymentBreakdown,
  offeredLines,
  returnedLines,
  priceReturn,
  zavCapCnToInvoice,
  cnSmartSplitAmounts,
  cnSplitCheck,
  returnPlan,
  returnRecord,
  settlementOf,
} from '../../../app/registers/credit-notes/return-math.js';
import { loadReturn, MSG_NOTES_UNREADABLE } from '../../../app/registers/credit-notes/return-dialog.js';
import { injectFault } from '../../support/fault.js';

const NOW = new Date('2026-03-10T09:30:00.000Z');
// 12 a carton; base 10 a piece, sold at 108 a carton / 9 a piece; cost 6.
const P = {
  id: 1,
  name: 'Juice',
  piecesPerCarton: 12,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
  costPrice: 6,
};
const FREE = { id: 9, productId: 1, type: 'FreePieces', requiredCartons: 1, freePiecesQty: 2, freeProductId: 1 };

const invoice = (over = {}) => ({
  id: 5,
  date: '2026-03-01T10:00:00.000Z',
  paymentMethod: 'Cash',
  priceMode: 'NORMAL',
  customerId: null,
  taxMode: 'disabled',
  taxRate: 0,
  wholesalePct: 0,
  specialDiscount: 0,
  items: [{ product: P, ctn: 1, pcs: 0 }],
  totalPayable: 108,
  ...over,
});
const pcs = (n) => [{ product: P, ctn: Math.floor(n / 12), pcs: n % 12 }];

beforeEach(() => {
  state.ltoPromos = [];
  state.productsList = [P];
  state.customersList = [];
  state.taxConfig = null;
});

describe('a return is priced at what the customer paid on that invoice', () => {
  // One carton: base 120, desired 108. Figures by hand; the return is half or all of the line.
  const CASES = [
    // cash: 1.2 cash discount (1 %), 10.8 promotion saving; half of 108
    ['plain cash line, half returned', invoice(), 6, { subtotal: 60, cashDiscount: 0.6, ltoDiscount: 5.4, total: 54 }],
    // free pieces: 2 own pieces per carton cost 12 more; price unchanged, profit (108 − 84) / 2
    ['free-pieces offer', invoice(), 6, { total: 54, profit: 12 }, [FREE]],
    // carton deal from the invoice's snapshot: 2 cartons 240 − 2.4 − 21.6 − 10 off = 206; half is 103
    // although one carton alone would not reach the deal
    [
      'carton deal',
      invoice({ items: [{ product: P, ctn: 2, pcs: 0 }], ctnOffDeals: { 1: { requiredCartons: 2, ctnOffAmount: 5 } } }),
      12,
      { ctnOffDiscount: 5, total: 103 },
    ],
    // credit: no cash discount, promotion 12, wholesale 5 % of 120 = 6: 102, half 51
    [
      'wholesale discount',
      invoice({ paymentMethod: 'Credit', customerId: 3, wholesalePct: 5 }),
      6,
      { wholesaleDiscount: 3, total: 51 },
    ],
    // special 10 on 108 (paid 98): the half (54) carries 54 × 10 / 108 = 5
    ['special discount', invoice({ specialDiscount: 10, totalPayable: 98 }), 6, { specialDiscount: 5, total: 49 }],
    // inclusive 10 %: taxable 98.18, tax 9.82 → 108; half 49.09 + 4.91
    [
      'tax inclusive',
      invoice({ taxMode: 'inclusive', taxRate: 0.1 }),
      6,
      { taxableAmount: 49.09, taxAmount: 4.91, total: 54 },
    ],
    // exclusive 10 %: 108 + 10.8; half 54 + 5.4
    [
      'tax exclusive',
      invoice({ taxMode: 'exclusive', taxRate: 0.1, totalPayable: 118.8 }),
      6,
      { taxableAmount: 54, taxAmount: 5.4, total: 59.4 },
    ],
    // a partly paid credit invoice is priced like any other: 12 credit promotion, half of 108
    [
      'partly paid credit invoice',
      invoice({ paymentMethod: 'Credit', customerId: 3, tenderedAmount: 50 }),
      12,
      { total: 108, ltoDiscount: 12, cashDiscount: 0 },
    ],
  ];
  for (const [name, inv, back, want, promos] of CASES) {
    test(name, () => {
      state.ltoPromos = promos || [];
      const { totals } = priceReturn(inv, pcs(back), null);
      for (const [k, v] of Object.entries(want)) assert.equal(totals[k], v, `${k}`);
    });
  }

  test('the cap: a second whole return of an invoice with a special discount is held to what is left', () => {
    const inv = invoice({ specialDiscount: 10, totalPayable: 98 });
    const { totals, capped } = priceReturn(inv, pcs(12), 30);
    assert.equal(capped, true);
    assert.equal(totals.total, 30);
    assert.equal(totals.specialDiscount, 10 + 68); // share 10 plus the 68 over
    assert.equal(zavCapCnToInvoice({ total: 30.004, profit: 1 }, 30).capped, false);
  });
});

describe('what is left per line', () => {
  const inv = invoice({ items: [{ product: P, ctn: 2, pcs: 0 }] });
  const note = (n) => ({ originalInvoiceId: 5, items: pcs(n) });
  const CASES = [
    ['no earlier note', [], 24],
    ['one earlier note of 5', [note(5)], 19],
    ['two earlier notes of 5 and 13', [note(5), note(13)], 6],
    ['everything returned', [note(12), note(12)], null],
  ];
  for (const [name, notes, left] of CASES) {
    test(name, () => {
      const offered = offeredLines(inv, creditedPieces(notes));
      if (left === null) assert.equal(offered.length, 0);
      else assert.equal(offered[0].remaining, left);
    });
  }
  test('typing more than is left returns what is left; 0 returns nothing', () => {
    const offered = offeredLines(inv, creditedPieces([note(5)]));
    assert.deepEqual(
      returnedLines(offered, ['25']).map((l) => [l.ctn, l.pcs]),
      [[1, 7]],
    );
    assert.deepEqual(returnedLines(offered, ['0']), []);
  });
  test('the cut at what is left: just under, at, a quarter over, one over', () => {
    const offered = offeredLines(inv, creditedPieces([note(5)])); // 19 left
    const ROWS = [
      ['18.75', 18.75],
      ['19', 19],
      ['19.25', 19],
      ['20', 19],
    ];
    for (const [typed, back] of ROWS) {
      const [line] = returnedLines(offered, [typed]);
      assert.equal(line.ctn * 12 + line.pcs, back, `typed ${typed}`);
    }
  });
});

describe('the refund split', () => {
  test('smart split follows how the invoice was paid', () => {
    // 1000 on credit, 300 cash at the POS and 100 digital later; 500 back
    const credit = paymentBreakdown({
      totalPayable: 1000,
      paymentMethod: 'Credit',
      tenderedAmount: 400,
      tenderedMethod: 'Cash',
      sidePayments: [{ amount: 100, method: 'Digital' }],
    });
    assert.deepEqual(cnSmartSplitAmounts(credit, 500, true), { cash: 150, digital: 50, credit: 300 });
    assert.deepEqual(cnSmartSplitAmounts(credit, 500, false), { cash: 450, digital: 50, credit: 0 });
    const cash = paymentBreakdown({ totalPayable: 100, paymentMethod: 'Cash' });
    assert.deepEqual(cnSmartSplitAmounts(cash, 40, false), { cash: 40, digital: 0, credit: 0 });
    const digital = paymentBreakdown({ totalPayable: 100, paymentMethod: 'Digital' });
    assert.deepEqual(cnSmartSplitAmounts(digital, 40, false), { cash: 0, digital: 40, credit: 0 });
    assert.equal(cnSmartSplitAmounts(cash, 0, false).message, 'Credit Note value is zero.');
  });
  test('the save is allowed only when the split adds up and credit is within the balance', () => {
    const CASES = [
      [{ cash: 54, digital: 0, credit: 0 }, 0, true, ''],
      [{ cash: 0, digital: 0, credit: 0 }, 0, false, ''],
      [{ cash: 50, digital: 0, credit: 0 }, 0, false, '⚠️ 4.00 still unallocated.'],
      [{ cash: 60, digital: 0, credit: 0 }, 0, false, '⚠️ Over-allocated by 6.00. Reduce amounts.'],
      [{ cash: 0, digital: 0, credit: 54 }, 20, true, /higher than the customer's outstanding credit/],
    ];
    for (const [split, owed, ok, error] of CASES) {
      const c = cnSplitCheck(54, split, { owed });
      assert.equal(c.ok, ok, JSON.stringify(split));
      if (error instanceof RegExp) assert.match(c.error, error);
      else assert.equal(c.error, error);
    }
    assert.deepEqual(
      [
        { cash: 0, digital: 0, credit: 0 },
        { cash: 1, digital: 0, credit: 0 },
        { cash: 0, digital: 0, credit: 2 },
        { cash: 1, digital: 1, credit: 0 },
      ].map(settlementOf),
      ['None', 'Cash', 'Credit', 'Split'],
    );
  });
});

// ---- the commit against a real IndexedDB implementation ----

const STORES = ['products', 'customers', 'inventory_logs', 'credit_notes', 'sales'];
const all = (s) => dbTx(s, 'readonly', (st) => st.getAll());
const snapshot = async () => Object.fromEntries(await Promise.all(STORES.map(async (s) => [s, await all(s)])));
const SHOP = { id: 3, name: 'Shop', balance: 216, creditLedger: [{ invoiceId: 'ZAV-5' }], overdueSticky: { n: 1 } };
const STOCKED = { ...P, stock: 10, batches: [{ qty: 10, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }] };
const CREDIT_INV = invoice({
  paymentMethod: 'Credit',
  customerId: 3,
  tenderedAmount: 0,
  items: [{ product: P, ctn: 2, pcs: 0 }],
  totalPayable: 216,
});
const WHO = { branch: 'Main Branch', businessTitle: 'ZAV', user: 'owner', role: 'admin' };

async function seedDb() {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => s.put(structuredClone(STOCKED)));
  await dbTx('customers', 'readwrite', (s) => s.put(structuredClone(SHOP)));
  await dbTx('sales', 'readwrite', (s) => s.put(structuredClone(CREDIT_INV)));
}

function returnOf(n, credit) {
  const offered = offeredLines(CREDIT_INV, new Map());
  const lines = returnedLines(offered, [n]);
  const { totals } = priceReturn(CREDIT_INV, lines, null);
  const split = { cash: 0, digital: 0, credit: credit ?? totals.total };
  const { plan, free } = returnPlan(CREDIT_INV, lines, offered, 'CN-000001', split);
  return { plan, record: returnRecord(CREDIT_INV, lines, totals, split, free, WHO, NOW) };
}

describe('the credit note commit', () => {
  beforeEach(seedDb);

  test('a return settled as credit: stock, a batch, a logged entry, the balance and the note in one go', async () => {
    const { plan, record } = returnOf(18); // 1 carton + 6 at 9 a piece: 162
    assert.equal(record.totalPayable, 162);
    const key = await zavCommitCreditNote(plan, record, { now: NOW, who: WHO });
    const [p] = await all('products');
    assert.equal(p.stock, 28);
    assert.deepEqual(
      p.batches.map((b) => b.qty),
      [10, 18],
    );
    const [log] = await all('inventory_logs');
    assert.deepEqual(
      [log.type, log.qtyChange, log.supplier, log.cost, log.note],
      ['CN_RETURN', 18, 'Credit Note', 108, 'Credit Note CN-000001 from Invoice ZAV-5'],
    );
    const [c] = await all('customers');
    assert.equal(c.balance, 54);
    assert.equal(c.creditLedger.length, 1);
    const [cn] = await all('credit_notes');
    assert.deepEqual(
      [key, cn.type, cn.settlement, cn.originalInvoiceNumber, cn.settlementSplit.credit],
      [1, 'FROM_INVOICE', 'Credit', 'ZAV-5', 162],
    );
  });

  test('credit that clears the balance empties the ledger and the sticky overdue; more is refused', async () => {
    const { plan, record } = returnOf(24, 216);
    await zavCommitCreditNote(plan, record, { now: NOW, who: WHO });
    const [c] = await all('customers');
    assert.deepEqual([c.balance, c.creditLedger, c.overdueSticky], [0, [], undefined]);

    await seedDb();
    const over = returnOf(24, 216.01);
    const before = await snapshot();
    await assert.rejects(
      zavCommitCreditNote(over.plan, over.record, { now: NOW, who: WHO }),
      /higher than the customer/,
    );
    assert.deepEqual(await snapshot(), before);
  });

  test('the cap holds across notes made one after the other from two open dialogs', async () => {
    // Both dialogs were opened before either saved: each offers the whole 24.
    const first = returnOf(20, 0);
    const second = returnOf(10, 0);
    await zavCommitCreditNote(first.plan, first.record, { now: NOW, who: WHO });
    const before = await snapshot();
    await assert.rejects(
      zavCommitCreditNote(second.plan, second.record, { now: NOW, who: WHO }),
      /Only 4 PCS of Juice remain to be credited on invoice ZAV-5/,
    );
    assert.deepEqual(await snapshot(), before);
    const rest = returnOf(4, 0);
    await zavCommitCreditNote(rest.plan, rest.record, { now: NOW, who: WHO });
    assert.equal((await all('credit_notes')).length, 2);
  });

  test('the cap at the commit: what is left passes, a quarter or one over is refused', async () => {
    // After a note of 20 of the 24 sold, 4 are left; stock went 10 -> 30.
    const ROWS = [
      [4, 34],
      [4.25, null],
      [5, null],
    ];
    for (const [pieces, stock] of ROWS) {
      await seedDb();
      const first = returnOf(20, 0);
      await zavCommitCreditNote(first.plan, first.record, { now: NOW, who: WHO });
      const next = returnOf(pieces, 0);
      const saving = zavCommitCreditNote(next.plan, next.record, { now: NOW, who: WHO });
      if (stock === null) await assert.rejects(saving, /Only 4 PCS of Juice remain/, `${pieces} pieces`);
      else await saving;
      assert.equal((await all('products'))[0].stock, stock ?? 30, `${pieces} pieces`);
    }
  });

  test('free pieces earned by returned cartons go back to stock without a log entry', async () => {
    state.ltoPromos = [FREE];
    const { plan, record } = returnOf(12, 0);
    assert.deepEqual(record.freePiecesApplied, [{ productId: 1, qty: 2 }]);
    await zavCommitCreditNote(plan, record, { now: NOW, who: WHO });
    assert.equal((await all('products'))[0].stock, 24);
    assert.equal((await all('inventory_logs')).length, 1);
  });
});

// The reads and writes a fault can meet.
const FAULTS = { store: ['get', 'put', 'add', 'getAll'], index: ['getAll'] };

describe('all or nothing', () => {
  let fault = null;
  afterEach(() => fault?.restore());

  test('a fault at any step of the commit leaves every store as it was', async () => {
    state.ltoPromos = [FREE];
    let steps = 0;
    for (let n = 1; n < 40; n++) {
      await seedDb();
      const { plan, record } = returnOf(18, 100);
      const before = await snapshot();
      fault = injectFault(n, FAULTS);
      let failed = null;
      try {
        await zavCommitCreditNote(plan, record, { now: NOW, who: WHO });
      } catch (err) {
        failed = err;
      }
      const reached = fault.calls();
      fault.restore();
      fault = null;
      if (!failed) {
        assert.ok(reached < n, 'a commit that met its fault must fail');
        break;
      }
      assert.match(failed.message, new RegExp(`injected fault at call ${n}`));
      assert.deepEqual(await snapshot(), before, `fault at step ${n} left a trace`);
      steps += 1;
    }
    // cap read, product get/put, log add, free product get/put, customer get/put, note add
    assert.ok(steps >= 9, `only ${steps} steps`);
  });
});

describe('opening a return', () => {
  beforeEach(seedDb);

  test('earlier notes that cannot be read refuse the return', async () => {
    const proto = globalThis.IDBIndex.prototype;
    const orig = proto.getAll;
    proto.getAll = () => {
      throw new Error('index unreadable');
    };
    try {
      const r = await loadReturn(5);
      assert.equal(r.message, MSG_NOTES_UNREADABLE);
    } finally {
      proto.getAll = orig;
    }
  });

  test('after two notes the rest is offered; once all is back the return is refused', async () => {
    for (const n of [5, 13]) {
      const { plan, record } = returnOf(n, 0);
      await zavCommitCreditNote(plan, record, { now: NOW, who: WHO });
    }
    const r = await loadReturn(5);
    assert.equal(r.offered[0].remaining, 6);
    assert.equal(r.remainingValue, 216 - 45 - 117);
    const rest = returnOf(6, 0);
    await zavCommitCreditNote(rest.plan, rest.record, { now: NOW, who: WHO });
    assert.match((await loadReturn(5)).message, /already been fully credited/);
  });

  test('a reversed or slimmed invoice is refused', async () => {
    await dbTx('sales', 'readwrite', (s) => s.put({ ...CREDIT_INV, id: 6, isReversed: true }));
    await dbTx('sales', 'readwrite', (s) => s.put({ ...CREDIT_INV, id: 7, items: undefined, slimmed: true }));
    assert.equal((await loadReturn(6)).message, 'Cannot create Credit Note from a reversed invoice.');
    assert.match((await loadReturn(7)).message, /settled history/);
    assert.equal((await loadReturn(99)).message, 'Invoice not found.');
  });
});
