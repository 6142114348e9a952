// A self order becoming an invoice: the invoice built from an order's lines,
// then the whole conversion against a real IndexedDB implementation and a
// real cloud store: one invoice however often it runs and whatever the cloud
// does, and a failure at any step (or a reversal's) leaves every store as it was.
import 'fake-indexeddb/auto';
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { setCloudConfig, TENANT_KEY } from '../../../app/cloud/cloud-request.js';
import { orderCart, orderSalePlan, shortLine, fitToStock } from '../../../app/selforders/order-invoice.js';
import { so } from '../../../app/selforders/so-state.js';
import { fetchOrders } from '../../../app/selforders/so-cloud.js';
import { convertSelfOrderToInvoice } from '../../../app/selforders/so-convert.js';
import { zavReverseInvoiceCommit } from '../../../app/registers/invoice-reverse.js';
import { zavCommitSale } from '../../../app/selling/sale-commit.js';
import { startCloudStore } from '../../support/cloud-store.js';
import { freshDb } from '../../support/fresh-db.js';
import { injectFault } from '../../support/fault.js';
import { MemoryStorage } from '../store/memory-storage.js';

const NOW = new Date('2026-03-10T09:30:00.000Z');
const TENANT = 'shop&co';
const STORES = ['products', 'sales', 'customers', 'inventory_logs', 'lto'];
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const get = (store, id) => dbTx(store, 'readonly', (s) => s.get(id));
const snapshot = async () => Object.fromEntries(await Promise.all(STORES.map(async (s) => [s, await all(s)])));

// 12 a carton at 10 a piece; two cartons of tea give 3 cups free.
const TEA = { id: 1, name: 'Tea', piecesPerCarton: 12, basePricePiece: 10, costPrice: 8, stock: 30, batches: [] };
const CUP = {
  id: 2,
  name: 'Cup',
  piecesPerCarton: 6,
  basePricePiece: 5,
  b2cAddPcs: 2,
  costPrice: 3,
  stock: 12,
  batches: [],
};
const OFFER = {
  id: 5,
  productId: 1,
  type: 'FreePieces',
  status: 'Active',
  freeProductId: 2,
  requiredCartons: 2,
  freePiecesQty: 3,
};
const SHOP = { id: 7, name: 'Corner Shop', balance: 40, totalTrades: 100, discountPct: 10, creditLedger: [] };
const PERSON = { id: 8, name: 'Ana', type: 'Individual', balance: 0, totalTrades: 0 };
const WHO = { branch: 'Main Branch', businessTitle: 'ZAV', user: 'till1', role: 'cashier' };

const item = (product_id, product_name, qty_pieces) => ({ product_id, product_name, qty_pieces });
const order = (items, fields = {}) => ({
  id: 41,
  order_number: 'SO-41',
  status: 'PENDING',
  customer_id: null,
  self_order_items: items,
  ...fields,
});

describe('the invoice built from an order', () => {
  const PRODUCTS = [TEA, CUP];
  const ctx = { who: WHO, now: NOW, promos: [OFFER], products: PRODUCTS, customers: [SHOP, PERSON] };
  const CASES = [
    // name, order, customer, expected lines [id, ctn, pcs], invoice fields, stock taken
    [
      'walk-in: 25 pieces of 12 a carton are 2 cartons and 1 piece, and earn 3 free cups',
      order([item(1, 'Tea', 25)]),
      null,
      [[1, 2, 1]],
      { customerId: null, subtotal: 250, totalPayable: 250, wholesaleDiscount: 0, profit: 250 - 200 - 9 },
      [
        [1, 25],
        [2, 3],
      ],
    ],
    [
      'a known customer gets the discount the POS gives it',
      order([item(1, 'Tea', 24)], { customer_id: '7' }),
      SHOP,
      [[1, 2, 0]],
      { customerId: 7, subtotal: 240, wholesaleDiscount: 24, totalPayable: 216 },
      [
        [1, 24],
        [2, 3],
      ],
    ],
    [
      'an individual customer still pays normal prices',
      order([item(2, 'Cup', 4)], { customer_id: 8 }),
      PERSON,
      [[2, 0, 4]],
      { customerId: 8, priceMode: 'NORMAL', totalPayable: 20 },
      [[2, 4]],
    ],
    [
      'a product deleted here is found by its exact name; lines of no quantity drop out',
      order([item(99, 'Cup', 7), item(1, 'Tea', 0)]),
      null,
      [[2, 1, 1]],
      { totalPayable: 35, freePiecesApplied: [] },
      [[2, 7]],
    ],
    [
      'a product renamed here is found by its key',
      order([item(1, 'Old Tea Name', 12)]),
      null,
      [[1, 1, 0]],
      { totalPayable: 120 },
      [[1, 12]],
    ],
  ];
  for (const [name, o, customer, lines, fields, taken] of CASES) {
    test(name, () => {
      const { cart, missing } = orderCart(o, PRODUCTS);
      assert.equal(missing, null);
      assert.deepEqual(
        cart.map((l) => [l.product.id, l.ctn, l.pcs]),
        lines,
      );
      const plan = orderSalePlan(o, cart, customer, ctx);
      const r = plan.saleRecord;
      for (const [k, v] of Object.entries(fields)) assert.deepEqual(r[k], v, k);
      assert.deepEqual(plan.stockDeltas, taken);
      assert.deepEqual(
        [r.paymentMethod, r.tenderedMethod, r.saleType, r.status, r.creditAdded, r.isReversed, r.date],
        ['Cash', 'Cash', 'Supply', 'Paid', 0, false, NOW.toISOString()],
      );
      assert.equal(r.tenderedAmount, r.totalPayable);
      assert.deepEqual([r.isSelfOrder, r.selfOrderNumber, r.selfOrderId], [true, 'SO-41', 41]);
      assert.deepEqual([plan.selfOrderId, plan.creditAdded, plan.paymentMethod], [41, 0, 'Cash']);
    });
  }

  test('a product the shop has neither by key nor by name stops the order', () => {
    const got = orderCart(order([item(1, 'Tea', 5), item(77, 'Jam', 2)]), PRODUCTS);
    assert.deepEqual(got, { cart: null, missing: 'Jam' });
  });

  test('stock short: the line past the stock is found and cut to it', () => {
    const { cart } = orderCart(order([item(1, 'Tea', 30), item(2, 'Cup', 13), item(1, 'Tea', 31)]), PRODUCTS);
    assert.equal(shortLine(cart), 1, 'the limit itself is not short');
    assert.equal(shortLine(cart, 2), 2);
    assert.equal(shortLine(cart, 3), -1);
    const cut = fitToStock(cart[1]);
    assert.deepEqual([cut.ctn, cut.pcs], [2, 0]);
  });
});

describe('converting an order', () => {
  let store;
  before(async () => {
    store = await startCloudStore();
    globalThis.localStorage = new MemoryStorage();
    localStorage.setItem(TENANT_KEY, TENANT);
  });
  after(() => store.close());

  const cloudOrder = async (id) => (await store.rows('select * from self_orders where id = $1', [id]))[0] || null;

  // An order of 25 tea (earning 3 cups) for the corner shop, in the cloud and loaded.
  beforeEach(async () => {
    setCloudConfig({ base: store.url, key: store.key });
    await store.rows('delete from self_order_items');
    await store.rows('delete from self_orders');
    await store.rows(
      `insert into self_orders (id, tenant_id, order_number, customer_id, customer_name, subtotal, status)
       values (41, $1, 'SO-41', 7, 'Corner <b>Shop</b>', 250, 'PENDING')`,
      [TENANT],
    );
    await store.rows(
      `insert into self_order_items (order_id, product_id, product_name, qty_cartons, qty_pieces, line_total)
       values (41, 1, 'Tea', 2, 25, 250)`,
    );
    await freshDb();
    await dbTx('products', 'readwrite', (s) => [TEA, CUP].forEach((p) => s.put(structuredClone(p))));
    await dbTx('customers', 'readwrite', (s) => s.put(structuredClone(SHOP)));
    await dbTx('lto', 'readwrite', (s) => s.put(structuredClone(OFFER)));
    state.currentUser = { id: 1, username: 'till1', role: 'cashier' };
    so.allSelfOrders = await fetchOrders();
  });

  test('one invoice: a failed cloud update, a press after it and two presses at once make no second', async () => {
    await store.stop();
    assert.equal(await convertSelfOrderToInvoice(41), null, 'the cloud update failed');
    const [first] = await all('sales');
    assert.equal((await all('sales')).length, 1, 'the invoice is kept');
    await store.start();
    assert.equal((await cloudOrder(41)).status, 'PENDING');

    const keys = await Promise.all([convertSelfOrderToInvoice(41), convertSelfOrderToInvoice(41)]);
    assert.deepEqual(keys, [first.id, null], 'the second press waits for nothing and makes nothing');
    assert.equal((await all('sales')).length, 1);
    assert.deepEqual([(await get('products', 1)).stock, (await get('products', 2)).stock], [5, 9], 'stock taken once');
    const shop = await get('customers', 7);
    assert.deepEqual([shop.totalTrades, shop.balance], [100 + first.totalPayable, 40], 'trades once, balance kept');
    const row = await cloudOrder(41);
    assert.deepEqual(
      [row.status, row.pos_invoice_id, row.pos_invoice_number, row.payment_method, row.status_changed_by],
      ['PREPARING', first.id, `ZAV-${first.id}`, 'Cash', 'till1'],
    );
    assert.equal(await convertSelfOrderToInvoice(41), null, 'now processed');
    assert.equal((await all('sales')).length, 1);
  });

  test('the commit itself finds the invoice another window made from the order and writes nothing', async () => {
    const o = so.allSelfOrders[0];
    const plan = () => orderSalePlan(o, orderCart(o, [TEA, CUP]).cart, SHOP, { who: WHO, now: NOW, promos: [OFFER] });
    const first = await zavCommitSale(plan(), { now: NOW });
    const after = await snapshot();
    const second = await zavCommitSale(plan(), { now: NOW });
    assert.deepEqual([second.existing, second.saleId], [true, first.saleId]);
    assert.deepEqual(await snapshot(), after);
  });

  test('refusals change nothing: a product missing here, stock short and the cut declined, a user of no role', async () => {
    const before = await snapshot();
    const cases = [
      ['missing product', () => dbTx('products', 'readwrite', (s) => s.delete(1))],
      ['stock short', () => dbTx('products', 'readwrite', (s) => s.put({ ...TEA, stock: 24 }))],
      ['no role', () => (state.currentUser = { id: 2, username: 'guest', role: 'viewer' })],
    ];
    for (const [name, arrange] of cases) {
      await arrange();
      const mid = await snapshot();
      assert.equal(await convertSelfOrderToInvoice(41), null, name);
      assert.deepEqual(await snapshot(), mid, name);
      assert.equal((await cloudOrder(41)).status, 'PENDING', name);
      await dbTx('products', 'readwrite', (s) => s.put(structuredClone(TEA)));
      state.currentUser = { id: 1, username: 'till1', role: 'cashier' };
    }
    assert.deepEqual(await snapshot(), before);
  });

  test('a fault at any step of the conversion, then of its reversal, leaves every store as it was', async () => {
    const methods = { store: ['get', 'getAll', 'put', 'add', 'delete', 'count', 'openCursor'], index: ['get'] };
    const before = await snapshot();
    let faults = 0;
    for (let n = 1; ; n += 1) {
      const fault = injectFault(n, methods);
      let key;
      try {
        key = await convertSelfOrderToInvoice(41);
      } finally {
        fault.restore();
      }
      if (key !== null) break;
      faults += 1;
      assert.deepEqual(await snapshot(), before, `fault at call ${n}`);
      assert.equal((await cloudOrder(41)).status, 'PENDING');
    }
    assert.ok(faults > 5, `every read and write was hit (${faults})`);
    const [sale] = await all('sales');
    assert.equal((await cloudOrder(41)).pos_invoice_id, sale.id);

    const converted = await snapshot();
    const reverse = () => zavReverseInvoiceCommit(sale.id, { now: NOW, user: 'till1', promos: [OFFER] });
    for (let n = 1; ; n += 1) {
      const fault = injectFault(n, methods);
      const done = await reverse().then(
        () => true,
        () => false,
      );
      fault.restore();
      if (done) break;
      assert.deepEqual(await snapshot(), converted, `reversal fault at call ${n}`);
    }
    assert.deepEqual([(await get('products', 1)).stock, (await get('products', 2)).stock], [30, 12], 'stock back');
    assert.equal((await get('customers', 7)).totalTrades, 100, 'trades back');
    assert.equal((await get('sales', sale.id)).status, 'Reversed');
    assert.equal((await all('inventory_logs')).length, 2, 'one stock log entry per product given back');
  });
});
