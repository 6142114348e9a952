// Reversing an invoice and receiving a payment against one, on a real
// IndexedDB implementation: what each writes, what each refuses, and that a
// failure at any step leaves every store as it was.
import 'fake-indexeddb/auto';
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { zavReverseInvoiceCommit, REVERSE_STORES } from '../../../app/registers/invoice-reverse.js';
import { zavRecordInvoicePayment, paymentLimits } from '../../../app/registers/invoice-payment.js';
import { injectFault } from '../../support/fault.js';

const NOW = new Date('2026-04-01T08:00:00.000Z');
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const get = (store, id) => dbTx(store, 'readonly', (s) => s.get(id));
const snapshot = async () => Object.fromEntries(await Promise.all(REVERSE_STORES.map(async (s) => [s, await all(s)])));

// Sold at 12 a carton; the product now packs 24.
const TEA = { id: 1, name: 'Tea', piecesPerCarton: 24, stock: 10, batches: [] };
const SOAP = { id: 2, name: 'Soap', piecesPerCarton: 6, stock: 0, batches: [] };
const SHOP = {
  id: 7,
  name: 'Corner Shop',
  balance: 300,
  totalTrades: 2000,
  creditLedger: [
    { invoiceId: 'ZAV-1', left: 300 },
    { invoiceId: 'ZAV-9', left: 50 },
  ],
  creditAdjustments: [],
  overdueSticky: { amount: 50, count: 1, since: '2026-01-01T00:00:00.000Z' },
};
const line = (product, ppc, ctn, pcs) => ({
  product: { id: product.id, name: product.name, piecesPerCarton: ppc },
  ctn,
  pcs,
});
const sale = (fields) => ({
  id: 1,
  date: '2026-03-01T10:00:00.000Z',
  customerId: 7,
  items: [line(TEA, 12, 2, 3), line(SOAP, 6, 1, 0)],
  freePiecesApplied: [],
  totalPayable: 500,
  tenderedAmount: 500,
  creditAdded: 0,
  originalCreditAdded: 0,
  paymentMethod: 'Cash',
  status: 'Paid',
  isReversed: false,
  sidePayments: [],
  ...fields,
});

async function seed(invoice, { products = [TEA, SOAP], creditNotes = [] } = {}) {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => products.forEach((p) => s.put(structuredClone(p))));
  await dbTx('customers', 'readwrite', (s) => s.put(structuredClone(SHOP)));
  await dbTx('sales', 'readwrite', (s) => s.put(structuredClone(invoice)));
  await dbTx('credit_notes', 'readwrite', (s) => creditNotes.forEach((c) => s.add(c)));
}

const reverse = () =>
  zavReverseInvoiceCommit(1, { now: NOW, user: 'owner', branch: 'Main Branch', promos: [], products: [] });

describe('reversing an invoice', () => {
  const CASES = [
    // name, invoice, seed options, expected: stock by product id, customer balance and trades, or the refusal
    ['cash', sale(), {}, { stock: { 1: 37, 2: 6 }, balance: 300, trades: 1500 }],
    [
      'credit paid in full at the till',
      sale({ paymentMethod: 'Credit' }),
      {},
      { stock: { 1: 37, 2: 6 }, balance: 300, trades: 1500 },
    ],
    [
      'part-paid credit',
      sale({
        paymentMethod: 'Credit',
        tenderedAmount: 200,
        creditAdded: 300,
        originalCreditAdded: 300,
        status: 'Unpaid / Partial',
      }),
      {},
      { refused: /sold on credit, so it stays locked/ },
    ],
    [
      'credit with side payments, paid off',
      sale({
        paymentMethod: 'Credit',
        creditAdded: 0,
        originalCreditAdded: 300,
        sidePayments: [{ amount: 300, date: '2026-03-05' }],
      }),
      {},
      { refused: /sold on credit, so it stays locked/ },
    ],
    [
      'free pieces as stored go back too',
      sale({ freePiecesApplied: [{ productId: 2, qty: 2 }] }),
      {},
      { stock: { 1: 37, 2: 8 }, balance: 300, trades: 1500 },
    ],
    [
      'a product deleted since',
      sale(),
      { products: [SOAP] },
      { stock: { 2: 6 }, missing: [1], balance: 300, trades: 1500 },
    ],
    [
      'already reversed',
      sale({ isReversed: true, status: 'Reversed' }),
      {},
      { refused: /not found or already reversed/ },
    ],
    ['slimmed', sale({ items: undefined, slimmed: true }), {}, { refused: /slimmed/, code: 'SLIMMED' }],
    [
      'with a credit note',
      sale(),
      { creditNotes: [{ originalInvoiceId: 1, totalPayable: 50 }] },
      { refused: /1 credit note\(s\) already exist/ },
    ],
  ];

  for (const [name, invoice, options, want] of CASES) {
    test(name, async () => {
      await seed(invoice, options);
      const before = await snapshot();
      if (want.refused) {
        await assert.rejects(reverse(), (err) => {
          assert.match(err.message, want.refused);
          if (want.code) assert.equal(err.code, want.code);
          return true;
        });
        assert.deepEqual(await snapshot(), before, 'a refusal changes nothing');
        return;
      }
      await reverse();
      for (const [id, stock] of Object.entries(want.stock)) {
        const p = await get('products', Number(id));
        const restored = stock - before.products.find((x) => x.id === Number(id)).stock;
        assert.equal(p.stock, stock, `stock of ${p.name}`);
        assert.deepEqual(p.batches, [{ qty: restored, expiry: null, addedAt: NOW.toISOString() }]);
      }
      for (const id of want.missing || [])
        assert.equal(await get('products', id), undefined, 'no product is recreated');
      const stored = await get('sales', 1);
      assert.deepEqual([stored.isReversed, stored.status], [true, 'Reversed']);
      const shop = await get('customers', 7);
      assert.deepEqual([shop.balance, shop.totalTrades], [want.balance, want.trades]);
      assert.deepEqual(
        shop.creditLedger.map((e) => e.invoiceId),
        ['ZAV-9'],
        "the invoice's ledger entries go",
      );
      const logs = await all('inventory_logs');
      assert.deepEqual(
        logs.map((l) => [l.product, l.qtyChange, l.type, l.note]),
        Object.entries(want.stock).map(([id, stock]) => [
          before.products.find((x) => x.id === Number(id)).name,
          stock - before.products.find((x) => x.id === Number(id)).stock,
          'ADJUST_EDIT',
          'Stock restored by reversing Invoice ZAV-1',
        ]),
      );
      await assert.rejects(reverse(), /already reversed/, 'a second reversal is refused');
    });
  }
});

describe('receiving a payment against a credit invoice', () => {
  const CREDIT = sale({
    paymentMethod: 'Credit',
    tenderedAmount: 200,
    creditAdded: 300,
    originalCreditAdded: 300,
    status: 'Unpaid / Partial',
  });
  const pay = (amount, note = '') =>
    zavRecordInvoicePayment(
      1,
      { amount, paymentDate: '2026-03-31', method: 'Digital', note },
      { now: NOW, user: 'owner', symbol: 'Rs' },
    );

  test('two payments: invoice, side payments, balance, history and ledger after each', async () => {
    await seed(CREDIT);
    await pay(100, 'first');
    let inv = await get('sales', 1);
    let shop = await get('customers', 7);
    assert.deepEqual([inv.creditAdded, inv.tenderedAmount, inv.status], [200, 300, 'Unpaid / Partial']);
    assert.deepEqual([shop.balance, shop.creditLedger.length, Boolean(shop.overdueSticky)], [200, 2, true]);
    assert.deepEqual(
      inv.sidePayments.map((p) => [p.amount, p.method, p.date, p.note, p.receivedBy]),
      [[100, 'Digital', '2026-03-31', 'first', 'owner']],
    );
    assert.match(inv.sidePayments[0].paymentId, /^PAY-\d+-[0-9a-z]{5}$/);
    assert.deepEqual(shop.creditAdjustments[0], {
      date: NOW.toISOString(),
      paymentDate: '2026-03-31',
      oldBalance: 300,
      newBalance: 200,
      adjustment: -100,
      note: 'first',
      editedBy: 'owner',
      type: 'payment_received',
      invoiceId: 'ZAV-1',
      paymentMethod: 'Digital',
      source: 'invoice_payment',
    });

    await pay(200);
    inv = await get('sales', 1);
    shop = await get('customers', 7);
    assert.deepEqual([inv.creditAdded, inv.tenderedAmount, inv.status, inv.sidePayments.length], [0, 500, 'Paid', 2]);
    assert.deepEqual(
      [shop.balance, shop.creditLedger, 'overdueSticky' in shop],
      [0, [], false],
      'a settled balance empties the ledger',
    );
    assert.equal(shop.creditAdjustments[1].note, 'Payment against Invoice ZAV-1');
    await assert.rejects(pay(1), /already fully paid/);
  });

  const BAD = [
    ['zero', 0, /Enter an amount above 0/],
    ['negative', -5, /Payment must be between 0 and Rs300\.00\./],
    ['above the outstanding amount', 300.5, /Payment must be between 0 and Rs300\.00\./],
    ['not a number', NaN, /Payment must be between 0 and Rs300\.00\./],
  ];
  for (const [name, amount, message] of BAD) {
    test(`a payment ${name} is refused and changes nothing`, async () => {
      await seed(CREDIT);
      const before = await snapshot();
      await assert.rejects(pay(amount), message);
      assert.deepEqual(await snapshot(), before);
    });
  }

  test('a payment is limited by the smaller of the invoice credit and the customer balance', () => {
    assert.deepEqual(paymentLimits(CREDIT, { balance: 120 }), { credit: 300, balance: 120, largest: 120, proposed: 0 });
    assert.deepEqual(paymentLimits(CREDIT, { balance: 900 }), {
      credit: 300,
      balance: 900,
      largest: 300,
      proposed: 300,
    });
    // 180 of the 300 settled on account: the form offers the 120 the balance still holds.
    assert.deepEqual(paymentLimits(CREDIT, { balance: 120 }, 180), {
      credit: 120,
      balance: 120,
      largest: 120,
      proposed: 120,
    });
    assert.deepEqual(paymentLimits(CREDIT, { balance: 120 }, 400), {
      credit: 0,
      balance: 120,
      largest: 0,
      proposed: 0,
    });
    assert.deepEqual(paymentLimits({ totalPayable: 80, tenderedAmount: 30 }, null), {
      credit: 50,
      balance: 0,
      largest: 0,
      proposed: 0,
    });
  });

  test('a reversed invoice takes no payment', async () => {
    await seed({ ...CREDIT, isReversed: true, status: 'Reversed' });
    await assert.rejects(pay(10), /Cannot clear credit for a reversed invoice\./);
  });
});

// The reads and writes a fault can meet.
const FAULTS = { store: ['get', 'put', 'add', 'delete'], index: ['count'] };

describe('all or nothing', () => {
  let fault = null;
  afterEach(() => fault?.restore());

  async function everyStep(invoice, run) {
    let steps = 0;
    for (let n = 1; n < 40; n++) {
      await seed(invoice);
      const before = await snapshot();
      fault = injectFault(n, FAULTS);
      let failed = null;
      try {
        await run();
      } catch (err) {
        failed = err;
      }
      const reached = fault.calls();
      fault.restore();
      fault = null;
      if (!failed) {
        assert.ok(reached < n, 'an operation that met its fault must fail');
        return steps;
      }
      assert.match(failed.message, new RegExp(`injected fault at call ${n}`));
      assert.deepEqual(await snapshot(), before, `fault at step ${n} left a trace`);
      steps += 1;
    }
    throw new Error('the operation never finished');
  }

  test('reverse: a fault at any step leaves every store as it was', async () => {
    // sale read, credit note count, 2 × (product read, put, log add), customer read and put, sale put and its slim copy
    assert.equal(await everyStep(sale(), reverse), 12);
  });

  const credit = sale({
    paymentMethod: 'Credit',
    tenderedAmount: 200,
    creditAdded: 300,
    originalCreditAdded: 300,
    status: 'Unpaid / Partial',
  });
  const pay = (amount) =>
    zavRecordInvoicePayment(1, { amount, paymentDate: '2026-03-31', method: 'Cash' }, { now: NOW, user: 'owner' });

  test('clear credit (the whole outstanding amount): a fault at any step leaves every store as it was', async () => {
    // sale read, customer read, customer put, sale put and its slim copy
    assert.equal(await everyStep(credit, () => pay(300)), 5);
  });

  test('a part payment: a fault at any step leaves every store as it was', async () => {
    assert.equal(await everyStep(credit, () => pay(120)), 5);
  });
});
