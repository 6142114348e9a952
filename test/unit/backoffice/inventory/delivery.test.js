// A delivery of many lines: the form's checks, and the commit that writes
// every product, batch, log entry and a new supplier together or not at all.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../../support/fresh-db.js';
import { injectFault } from '../../../support/fault.js';
import { dbTx } from '../../../../app/store/db.js';
import {
  MSG_BAD_COST,
  MSG_NO_LINES,
  MSG_NO_SUPPLIER,
  commitDelivery,
  readDelivery,
} from '../../../../app/backoffice/inventory/delivery.js';
import { MSG_BAD_EXPIRY, MSG_NO_QTY } from '../../../../app/backoffice/inventory/stock-adjust.js';

const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const line = (over) => ({ productId: '1', cartons: '1', pieces: '0', cost: '', expiry: '', ...over });

describe('the delivery form', () => {
  test('refusals name the line; blank lines are left out', () => {
    const CASES = [
      [{ supplier: ' ', lines: [line()] }, MSG_NO_SUPPLIER],
      [{ supplier: 'Leaf', lines: [] }, MSG_NO_LINES],
      [{ supplier: 'Leaf', lines: [line({ productId: '', cartons: '0' })] }, MSG_NO_LINES],
      [{ supplier: 'Leaf', lines: [line(), line({ cartons: '0', pieces: '0' })] }, `Line 2: ${MSG_NO_QTY}`],
      [{ supplier: 'Leaf', lines: [line({ cost: '-0.01' })] }, `Line 1: ${MSG_BAD_COST}`],
      [{ supplier: 'Leaf', lines: [line({ cost: 'ten' })] }, `Line 1: ${MSG_BAD_COST}`],
      [{ supplier: 'Leaf', lines: [line({ expiry: '2030-02-30' })] }, `Line 1: ${MSG_BAD_EXPIRY}`],
    ];
    for (const [form, message] of CASES) assert.throws(() => readDelivery(form), { message }, message);
    const ok = readDelivery({
      supplier: ' Leaf Traders ',
      invoiceNo: ' INV-9 ',
      lines: [line({ cost: '0' }), line({ productId: '', cartons: '0' }), line({ productId: '2', cost: '7.125' })],
    });
    assert.deepEqual(
      [ok.supplier, ok.invoiceNo, ok.lines.map((l) => [l.productId, l.cost])],
      [
        'Leaf Traders',
        'INV-9',
        [
          [1, 0],
          [2, 7.13],
        ],
      ],
    );
  });
});

describe('receiving', () => {
  const TEA = { id: 1, name: 'Tea', piecesPerCarton: 12, costPrice: 80, stock: 6, batches: [] };
  const SUGAR = { id: 2, name: 'Sugar', piecesPerCarton: 10, costPrice: 50, stock: 0, batches: [] };
  beforeEach(async () => {
    await freshDb();
    await dbTx('products', 'readwrite', (s) => [TEA, SUGAR].forEach((p) => s.put(p)));
  });
  const DELIVERY = () =>
    readDelivery({
      supplier: 'Leaf Traders',
      invoiceNo: 'INV-9',
      lines: [
        line({ cartons: '2', cost: '75', expiry: '2030-01-31' }),
        line({ productId: '2', cartons: '0', pieces: '5' }),
        line({ cartons: '0', pieces: '6', expiry: '2029-12-31' }),
      ],
    });
  const ctx = { now: new Date('2026-06-01T10:00:00.000Z'), branch: 'Main', user: 'owner' };

  test('three lines, two of one product: stock, batches, cost price and one log entry a line', async () => {
    const out = await commitDelivery(DELIVERY(), { ...ctx, newSupplier: true });
    const [tea, sugar] = await all('products');
    assert.equal(tea.stock, 6 + 24 + 6);
    assert.equal(tea.costPrice, 75, 'the typed cost is the new cost price');
    assert.deepEqual(
      tea.batches.map((b) => [b.qty, b.expiry]),
      [
        [24, '2030-01-31'],
        [6, '2029-12-31'],
      ],
    );
    assert.equal(sugar.stock, 5);
    assert.equal(sugar.costPrice, 50, 'no cost typed: the cost price stays');
    const logs = await all('inventory_logs');
    assert.deepEqual(
      logs.map((l) => [l.type, l.product, l.qtyChange, l.cost, l.supplier, l.note]),
      [
        ['ADJUST_ADD', 'Tea', 24, 1800, 'Leaf Traders', 'Delivery, supplier invoice INV-9'],
        ['ADJUST_ADD', 'Sugar', 5, 250, 'Leaf Traders', 'Delivery, supplier invoice INV-9'],
        ['ADJUST_ADD', 'Tea', 6, 450, 'Leaf Traders', 'Delivery, supplier invoice INV-9'],
      ],
    );
    const [supplier] = await all('suppliers');
    assert.deepEqual([supplier.name, supplier.balance, out.supplierId], ['Leaf Traders', 0, supplier.id]);
  });

  for (const n of [1, 3, 5]) {
    test(`a write failing at step ${n} leaves every store as it was`, async () => {
      const before = { products: await all('products'), logs: await all('inventory_logs') };
      const fault = injectFault(n, { store: ['put', 'add'] });
      try {
        await assert.rejects(commitDelivery(DELIVERY(), { ...ctx, newSupplier: true }), /injected fault/);
      } finally {
        fault.restore();
      }
      assert.deepEqual(await all('products'), before.products);
      assert.deepEqual(await all('inventory_logs'), before.logs);
      assert.deepEqual(await all('suppliers'), []);
    });
  }
});
