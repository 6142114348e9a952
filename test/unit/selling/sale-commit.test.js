// The sale commit against a real IndexedDB implementation: what a sale and an
// edit write, and that a failure anywhere inside leaves every store as it was.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { zavCommitSale, zavReverseSaleOnCustomer, zavAfterSaleCommit } from '../../../app/selling/sale-commit.js';
import {
  zavSaleAmounts,
  zavSaleDate,
  MSG_NEGATIVE_PAID,
  zavCashChange,
  MSG_CASH_SHORT,
} from '../../../app/selling/pos-sale-plan.js';
import { MemoryStorage } from '../store/memory-storage.js';
import { freshDb } from '../../support/fresh-db.js';
import { salePlan } from '../../support/sale-plan.js';
import { injectFault } from '../../support/fault.js';

const NOW = new Date('2026-03-10T09:30:00.000Z');
const STORES = ['products', 'sales', 'customers', 'inventory_logs', 'drafts'];
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const get = (store, id) => dbTx(store, 'readonly', (s) => s.get(id));
const snapshot = async () => Object.fromEntries(await Promise.all(STORES.map(async (s) => [s, await all(s)])));

// 12 pieces a carton at 100 a piece; two dated batches so the order of taking shows.
const TEA = {
  id: 1,
  name: 'Tea',
  piecesPerCarton: 12,
  costPrice: 80,
  basePricePiece: 100,
  desiredPriceCarton: 1200,
  desiredPricePiece: 100,
  stock: 60,
  minStock: 5,
  batches: [
    { qty: 36, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' },
    { qty: 24, expiry: '2026-06-01', addedAt: '2025-02-01T00:00:00.000Z' },
  ],
};
const SOAP = {
  id: 2,
  name: 'Soap',
  piecesPerCarton: 6,
  costPrice: 40,
  basePricePiece: 50,
  desiredPriceCarton: 300,
  desiredPricePiece: 50,
  stock: 10,
  batches: [],
};
const SHOP = {
  id: 7,
  name: 'Corner Shop',
  balance: 0,
  totalTrades: 1000,
  creditLimit: 0,
  creditLedger: [{ invoiceId: 'ZAV-1', left: 1 }],
  overdueSticky: { amount: 5, count: 1, since: 'x' },
};

async function seed() {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => {
    s.put(structuredClone(TEA));
    s.put(structuredClone(SOAP));
  });
  await dbTx('customers', 'readwrite', (s) => s.put(structuredClone(SHOP)));
  await dbTx('drafts', 'readwrite', (s) => s.put({ id: 3, items: [] }));
  state.productsList = [structuredClone(TEA), structuredClone(SOAP)];
  state.customersList = [structuredClone(SHOP)];
  state.ltoPromos = [];
  state.taxConfig = null;
}

// A plan made the way completeSale makes it.
const planFor = (cart, options = {}) => salePlan(cart, { ...options, now: NOW });

beforeEach(seed);

describe('a new sale', () => {
  test('cartons and pieces paid in cash: stock and batches (dated first), invoice, trades, draft gone', async () => {
    const cart = [
      { product: TEA, ctn: 2, pcs: 3 },
      { product: SOAP, ctn: 0, pcs: 4 },
    ];
    const result = await zavCommitSale(planFor(cart, { customerId: 7, draftId: 3 }), { now: NOW });
    const tea = await get('products', 1);
    assert.equal(tea.stock, 33);
    assert.deepEqual(
      tea.batches.map((b) => [b.qty, b.expiry]),
      [[33, null]],
      '24 dated pieces went first',
    );
    assert.equal((await get('products', 2)).stock, 6);
    const sale = await get('sales', result.saleId);
    assert.equal(sale.id, result.saleId);
    assert.equal(sale.totalPayable, 2700 + 200); // desired = base: no discount
    assert.equal(sale.tenderedAmount, sale.totalPayable);
    assert.equal(sale.creditAdded, 0);
    assert.equal(sale.status, 'Paid');
    assert.deepEqual(
      sale.items.map((l) => [l.product.name, l.ctn, l.pcs, 'stock' in l.product]),
      [
        ['Tea', 2, 3, false],
        ['Soap', 0, 4, false],
      ],
    );
    const shop = await get('customers', 7);
    assert.equal(shop.balance, 0);
    assert.equal(shop.totalTrades, round(1000 + sale.totalPayable));
    assert.equal(await get('drafts', 3), undefined);
    assert.equal((await all('inventory_logs')).length, 0);

    zavAfterSaleCommit(result);
    assert.equal(state.productsList[0].stock, 33);
    assert.deepEqual(state.productsList[0].batches, tea.batches);
  });

  test('credit sale of 500 with 200 paid now: 300 owed, ledger restarted, balance up', async () => {
    const cart = [{ product: { ...SOAP, stock: 10 }, ctn: 1, pcs: 4 }]; // 10 pieces × 50
    const plan = planFor(cart, { paymentMethod: 'Credit', paid: '200', customerId: 7 });
    assert.equal(plan.totalPayable, 500);
    const { saleId } = await zavCommitSale(plan, { now: NOW });
    const sale = await get('sales', saleId);
    assert.deepEqual(
      [sale.creditAdded, sale.originalCreditAdded, sale.status, sale.tenderedAmount],
      [300, 300, 'Unpaid / Partial', 200],
    );
    const shop = await get('customers', 7);
    assert.equal(shop.balance, 300);
    assert.equal(shop.totalTrades, 1500);
    assert.equal(shop.overdueSticky, undefined, 'a new credit cycle starts from a zero balance');
    assert.deepEqual(shop.creditLedger, [
      { date: NOW.toISOString(), invoiceId: `ZAV-${saleId}`, totalPayable: 500, paid: 200, left: 300 },
    ]);
  });

  test('credit sale paid in full: nothing owed, no ledger entry, balance unchanged', async () => {
    const { saleId } = await zavCommitSale(
      planFor([{ product: SOAP, ctn: 1, pcs: 0 }], { paymentMethod: 'Credit', paid: 1e6, customerId: 7 }),
      { now: NOW },
    );
    const sale = await get('sales', saleId);
    assert.deepEqual([sale.creditAdded, sale.status, sale.tenderedAmount], [0, 'Paid', 300]);
    const shop = await get('customers', 7);
    assert.equal(shop.balance, 0);
    assert.equal(shop.creditLedger.length, 1, 'the old ledger stays');
    assert.equal(shop.totalTrades, 1300);
  });
});

describe('refusals inside the commit change nothing', () => {
  const cases = [
    [
      'more than the stock (another till sold it meanwhile)',
      () => planFor([{ product: SOAP, ctn: 1, pcs: 5 }]),
      { code: 'STOCK', details: { name: 'Soap', available: 10, required: 11, piecesPerCarton: 6 } },
    ],
    [
      'a product deleted meanwhile',
      () => ({
        ...planFor([{ product: SOAP, ctn: 1, pcs: 0 }]),
        stockDeltas: [
          [2, 6],
          [99, 1],
        ],
      }),
      { code: 'PRODUCT_GONE', message: 'A product in this sale no longer exists.' },
    ],
    [
      'a credit customer deleted meanwhile',
      () => ({
        ...planFor([{ product: SOAP, ctn: 1, pcs: 0 }], { paymentMethod: 'Credit', customerId: 7 }),
        saleRecord: { customerId: 70 },
      }),
      { code: 'CUSTOMER_GONE' },
    ],
  ];
  for (const [name, plan, expected] of cases) {
    test(name, async () => {
      const before = await snapshot();
      await assert.rejects(zavCommitSale(plan(), { now: NOW }), expected);
      assert.deepEqual(await snapshot(), before);
    });
  }

  test('a product that only gets stock back may be gone', async () => {
    const plan = {
      ...planFor([{ product: SOAP, ctn: 0, pcs: 1 }]),
      stockDeltas: [
        [2, 1],
        [99, -4],
      ],
    };
    await zavCommitSale(plan, { now: NOW });
    assert.equal((await get('products', 2)).stock, 9);
  });
});

// The reads and writes a fault can meet.
const FAULTS = { store: ['get', 'put', 'add', 'delete'] };

describe('all or nothing', () => {
  let fault = null;
  afterEach(() => fault?.restore());

  async function everyStep(makePlan) {
    let steps = 0;
    for (let n = 1; n < 60; n++) {
      await seed();
      const original = await makePlan.setup?.();
      const before = await snapshot();
      fault = injectFault(n, FAULTS);
      let failed = null;
      try {
        await zavCommitSale(makePlan(original), { now: NOW });
      } catch (err) {
        failed = err;
      }
      const reached = fault.calls();
      fault.restore();
      fault = null;
      if (!failed) {
        assert.ok(reached < n, 'a commit that met its fault must fail');
        return steps;
      }
      assert.match(failed.message, new RegExp(`injected fault at call ${n}`));
      assert.deepEqual(await snapshot(), before, `fault at step ${n} left a trace`);
      steps += 1;
    }
    throw new Error('the commit never finished');
  }

  test('a new credit sale from a draft: a fault at any read or write leaves every store as it was', async () => {
    const make = () =>
      planFor(
        [
          { product: TEA, ctn: 1, pcs: 0 },
          { product: SOAP, ctn: 1, pcs: 0 },
        ],
        { paymentMethod: 'Credit', paid: 100, customerId: 7, draftId: 3 },
      );
    // products 2 reads + 2 writes, customer read + write, invoice add and its slim copy, draft delete
    assert.equal(await everyStep(make), 9);
  });

  test('an edit moving the invoice to another customer: a fault anywhere leaves every store as it was', async () => {
    const make = (original) => {
      const plan = planFor([{ product: TEA, ctn: 1, pcs: 0 }], { customerId: 7, original });
      return plan;
    };
    make.setup = async () => {
      await dbTx('customers', 'readwrite', (s) =>
        s.put({ id: 8, name: 'Other', balance: 0, totalTrades: 5000, creditLedger: [] }),
      );
      const first = await zavCommitSale(
        planFor(
          [
            { product: TEA, ctn: 3, pcs: 0 },
            { product: SOAP, ctn: 1, pcs: 0 },
          ],
          { customerId: 8 },
        ),
        { now: NOW },
      );
      return structuredClone(first.saleRecord);
    };
    // edited invoice, 2 products (read + write), 2 customers (read + write), invoice put and its slim copy, 2 log entries
    assert.equal(await everyStep(make), 13);
  });
});

describe('editing an invoice', () => {
  async function sold(cart, opts) {
    const { saleRecord } = await zavCommitSale(planFor(cart, opts), { now: NOW });
    return structuredClone(saleRecord);
  }

  test('3 cartons down to 1: 2 cartons back as an undated batch, one ADJUST_EDIT of +24, same key and date', async () => {
    const original = await sold([{ product: TEA, ctn: 3, pcs: 0 }], { customerId: 7 });
    assert.equal((await get('products', 1)).stock, 24);
    const later = new Date(NOW.getTime() + 3600e3);
    const plan = planFor([{ product: TEA, ctn: 1, pcs: 0 }], { customerId: 7, original });
    const result = await zavCommitSale(plan, { now: later });
    assert.equal(result.saleId, original.id);
    const tea = await get('products', 1);
    assert.equal(tea.stock, 48);
    assert.deepEqual(tea.batches.at(-1), { qty: 24, expiry: null, addedAt: later.toISOString() });
    const logs = await all('inventory_logs');
    assert.deepEqual(
      logs.map((l) => [l.type, l.product, l.qtyChange, l.supplier, l.cost, l.note]),
      [['ADJUST_EDIT', 'Tea', 24, 'N/A', 0, `Stock adjustment from editing Invoice ZAV-${original.id}`]],
    );
    const sales = await all('sales');
    assert.equal(sales.length, 1);
    assert.equal(sales[0].date, original.date);
    assert.equal(sales[0].items[0].ctn, 1);
    assert.equal(sales[0].editedBy, 'owner');
    assert.equal(
      (await get('customers', 7)).totalTrades,
      round(1000 + sales[0].totalPayable),
      'the old total left the trades',
    );
  });

  const faults = [
    ['gone (archived while the edit was open)', (s, inv) => s.delete(inv.id), /no longer exists/],
    ['reversed meanwhile', (s, inv) => s.put({ ...inv, isReversed: true, status: 'Reversed' }), /reversed/],
    [
      'slimmed meanwhile',
      (s, { items, ...inv }) => s.put({ ...inv, slimmed: true, itemCount: items.length }),
      /slimmed/,
    ],
    [
      'saved by another edit meanwhile',
      (s, inv) => s.put({ ...inv, editedAt: '2026-03-10T10:00:00.000Z' }),
      /changed by another edit/,
    ],
  ];
  for (const [name, change, message] of faults) {
    test(`the invoice being edited was ${name}: the edit fails and changes nothing`, async () => {
      const original = await sold([{ product: TEA, ctn: 3, pcs: 0 }], { customerId: 7 });
      await dbTx('sales', 'readwrite', (s) => change(s, structuredClone(original)));
      const before = await snapshot();
      await assert.rejects(
        zavCommitSale(planFor([{ product: TEA, ctn: 1, pcs: 0 }], { customerId: 7, original }), { now: NOW }),
        message,
      );
      assert.deepEqual(await snapshot(), before);
    });
  }
});

test('reversing an invoice on its customer', () => {
  const cases = [
    [
      'credit invoice with a side payment',
      { balance: 900, totalTrades: 2000 },
      { id: 4, paymentMethod: 'Credit', creditAdded: 500, totalPayable: 600, sidePayments: [{ amount: 200 }] },
      [600, 1400],
    ],
    [
      'never below 0',
      { balance: 100, totalTrades: 50 },
      { id: 4, paymentMethod: 'Credit', creditAdded: 500, totalPayable: 600 },
      [0, 0],
    ],
    [
      'cash invoice leaves the balance',
      { balance: 100, totalTrades: 700 },
      { id: 4, paymentMethod: 'Cash', creditAdded: 0, totalPayable: 600 },
      [100, 100],
    ],
  ];
  for (const [name, cust, invoice, [balance, trades]] of cases) {
    const c = zavReverseSaleOnCustomer(
      { ...cust, creditLedger: [{ invoiceId: 'ZAV-4' }, { invoiceId: 'ZAV-40' }] },
      invoice,
    );
    assert.deepEqual(
      [c.balance, c.totalTrades, c.creditLedger.map((e) => e.invoiceId)],
      [balance, trades, ['ZAV-40']],
      name,
    );
  }
});

test('amount paid now', () => {
  const cases = [
    ['cash pays the total', [500, 'Cash', '9'], { ok: true, paid: 500, credit: 0, status: 'Paid' }],
    ['credit, empty is 0', [500, 'Credit', ''], { ok: true, paid: 0, credit: 500, status: 'Unpaid / Partial' }],
    ['credit, capped at the total', [500, 'Credit', '800'], { ok: true, paid: 500, credit: 0, status: 'Paid' }],
    [
      'credit, under a cent left is nothing',
      [500, 'Credit', '499.995'],
      { ok: true, paid: 500, credit: 0, status: 'Paid' },
    ],
    ['credit, negative is refused', [500, 'Credit', '-50'], { ok: false, message: MSG_NEGATIVE_PAID }],
  ];
  for (const [name, args, expected] of cases) assert.deepEqual(zavSaleAmounts(...args), expected, name);
});

test('cash tendered and change', () => {
  const short = { ok: false, message: MSG_CASH_SHORT };
  const cases = [
    ['empty is the exact amount', [207.5, 'Cash', ''], { ok: true, tendered: 207.5, change: 0 }],
    ['exactly the total', [207.5, 'Cash', '207.50'], { ok: true, tendered: 207.5, change: 0 }],
    ['a cent short is refused', [207.5, 'Cash', '207.49'], short],
    ['a note over gives change', [207.5, 'Cash', '500'], { ok: true, tendered: 500, change: 292.5 }],
    ['not a number is short', [207.5, 'Cash', 'abc'], short],
    ['no cash counted on credit', [207.5, 'Credit', '500'], { ok: true, tendered: null, change: null }],
    ['nor on digital', [207.5, 'Digital', ''], { ok: true, tendered: null, change: null }],
  ];
  for (const [name, args, expected] of cases) assert.deepEqual(zavCashChange(...args), expected, name);
});

test('invoice date', () => {
  const edited = { date: '2025-12-01T08:00:00.000Z' };
  const cases = [
    ['a sale at the store is dated now', [null, 'Sale at Store', 'tomorrow'], '2026-03-10T09:30:00.000Z'],
    ['a supply for today is dated now', [null, 'Supply', 'today'], '2026-03-10T09:30:00.000Z'],
    ['a supply for tomorrow is exactly one day on', [null, 'Supply', 'tomorrow'], '2026-03-11T09:30:00.000Z'],
    ['an edit keeps the invoice date', [edited, 'Supply', 'tomorrow'], '2025-12-01T08:00:00.000Z'],
  ];
  for (const [name, [old, type, day], expected] of cases)
    assert.equal(zavSaleDate(old, type, day, NOW), expected, name);
});

function round(v) {
  return Math.round(v * 100) / 100;
}

test('without IndexedDB the same sale is written store by store', async () => {
  const saved = { mode: state.storageMode, db: state.db, ls: globalThis.localStorage };
  try {
    globalThis.localStorage = new MemoryStorage();
    state.storageMode = 'localstorage';
    state.db = null;
    await dbTx('products', 'readwrite', (s) => s.put(structuredClone(SOAP)));
    await dbTx('customers', 'readwrite', (s) => s.put(structuredClone(SHOP)));
    const { saleId } = await zavCommitSale(
      planFor([{ product: SOAP, ctn: 1, pcs: 0 }], { paymentMethod: 'Credit', customerId: 7 }),
      { now: NOW },
    );
    assert.equal((await get('products', 2)).stock, 4);
    assert.equal((await get('sales', saleId)).creditAdded, 300);
    assert.equal((await get('customers', 7)).balance, 300);
  } finally {
    state.storageMode = saved.mode;
    state.db = saved.db;
    globalThis.localStorage = saved.ls;
  }
});
