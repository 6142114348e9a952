// Receiving and writing off stock against a real IndexedDB implementation:
// the batches and the log entry each case leaves, the refusals, and that a
// fault inside the one transaction leaves product and log as they were.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../../app/store/db.js';
import { freshDb } from '../../../support/fresh-db.js';
import {
  readAdjustment,
  commitStockAdjustment,
  MSG_NO_PRODUCT,
  MSG_NO_QTY,
  MSG_BAD_QTY,
  MSG_NOT_FOUND,
  MSG_BAD_EXPIRY,
} from '../../../../app/backoffice/inventory/stock-adjust.js';
import { injectFault } from '../../../support/fault.js';

const NOW = new Date('2026-04-02T08:00:00.000Z');
const WHO = { now: NOW, branch: 'Main Branch', user: 'owner' };
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const get = (store, id) => dbTx(store, 'readonly', (s) => s.get(id));

const product = (id, ppc, stock, batches) => ({
  id,
  name: `P${ppc}`,
  piecesPerCarton: ppc,
  costPrice: 2.5,
  stock,
  batches,
});
const MAY = { qty: 10, expiry: '2026-05-01', addedAt: '2026-01-01T00:00:00.000Z' };
const JUNE = { qty: 30, expiry: '2026-06-01', addedAt: '2025-12-01T00:00:00.000Z' };
const UNDATED = { qty: 5, expiry: null, addedAt: '2025-11-01T00:00:00.000Z' };

async function seed(records) {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => records.forEach((r) => s.put(r)));
}

const adjust = (input) => commitStockAdjustment(readAdjustment(input), WHO);
const batchesOf = (p) => p.batches.map((b) => [b.qty, b.expiry]);

describe('receiving and writing off', () => {
  const CASES = [
    {
      name: '1 piece a carton: 3 cartons received without expiry',
      product: product(1, 1, 0, []),
      input: { type: 'ADD', cartons: 3, pieces: 0 },
      stock: 3,
      batches: [[3, null]],
      log: { type: 'ADJUST_ADD', qtyChange: 3, cost: 7.5, expiry: null },
    },
    {
      name: '12 a carton: 2.5 cartons and 1 piece with expiry add a dated batch of 31',
      product: product(1, 12, 5, [UNDATED]),
      input: { type: 'ADD', cartons: 2.5, pieces: 1, expiry: '2026-09-30', supplier: 'Acme' },
      stock: 36,
      batches: [
        [5, null],
        [31, '2026-09-30'],
      ],
      log: { type: 'ADJUST_ADD', qtyChange: 31, cost: 77.5, expiry: '2026-09-30', supplier: 'Acme' },
    },
    {
      name: '24 a carton: a write-off across two batches takes the earliest expiry first',
      product: product(1, 24, 45, [JUNE, UNDATED, MAY]),
      input: { type: 'SUBTRACT', cartons: 0, pieces: 15 },
      stock: 30,
      batches: [
        [25, '2026-06-01'],
        [5, null],
      ],
      log: { type: 'ADJUST_SUBTRACT', qtyChange: -15, cost: -37.5, supplier: 'N/A' },
    },
    {
      name: '24 a carton: writing off exactly the stock leaves 0 and no batches',
      product: product(1, 24, 45, [JUNE, UNDATED, MAY]),
      input: { type: 'SUBTRACT', cartons: 1, pieces: 21 },
      stock: 0,
      batches: [],
      log: { type: 'ADJUST_SUBTRACT', qtyChange: -45, cost: -112.5 },
    },
    {
      name: 'stock from before batches is written off as one undated batch',
      product: product(1, 12, 24, []),
      input: { type: 'SUBTRACT', cartons: 0, pieces: 10 },
      stock: 14,
      batches: [[14, null]],
      log: { type: 'ADJUST_SUBTRACT', qtyChange: -10, cost: -25 },
    },
  ];
  for (const c of CASES) {
    test(c.name, async () => {
      await seed([c.product]);
      const out = await adjust({ productId: 1, ...c.input });
      const stored = await get('products', 1);
      assert.equal(stored.stock, c.stock);
      assert.deepEqual(batchesOf(stored), c.batches);
      const logs = await all('inventory_logs');
      assert.equal(logs.length, 1);
      const [log] = logs;
      assert.deepEqual(Object.fromEntries(Object.keys(c.log).map((k) => [k, log[k]])), c.log);
      assert.deepEqual(
        [log.product, log.productId, log.date, log.user, log.branch, log.id],
        [stored.name, 1, NOW.toISOString(), 'owner', 'Main Branch', out.entry.id],
      );
    });
  }

  test('a write-off above the stock is refused with both quantities and writes nothing', async () => {
    await seed([product(1, 12, 20, [{ ...UNDATED, qty: 20 }])]);
    await assert.rejects(adjust({ productId: 1, type: 'SUBTRACT', cartons: 1, pieces: 9 }), {
      message: '✖ Cannot subtract 1 CTN + 9 PCS.\nCurrent stock is only 1 CTN + 8 PCS.',
    });
    assert.equal((await get('products', 1)).stock, 20);
    assert.deepEqual(await all('inventory_logs'), []);
  });

  test('a product that no longer exists is refused', async () => {
    await seed([]);
    await assert.rejects(adjust({ productId: 9, type: 'ADD', cartons: 1 }), { message: MSG_NOT_FOUND });
    assert.deepEqual(await all('inventory_logs'), []);
  });
});

describe('form input', () => {
  const REFUSED = [
    [{ productId: '', cartons: 1 }, MSG_NO_PRODUCT],
    [{ productId: 1, cartons: '0', pieces: '' }, MSG_NO_QTY],
    [{ productId: 1, cartons: -1, pieces: 5 }, MSG_BAD_QTY],
    [{ productId: 1, cartons: 'two', pieces: 0 }, MSG_BAD_QTY],
    [{ productId: 1, cartons: 1, expiry: '2026-02-30' }, MSG_BAD_EXPIRY],
  ];
  for (const [input, message] of REFUSED) {
    test(`refused: ${JSON.stringify(input)}`, () => {
      assert.throws(() => readAdjustment({ type: 'ADD', ...input }), { message });
    });
  }

  test('a typed supplier is kept, an empty one is "N/A"', () => {
    assert.equal(readAdjustment({ productId: 1, cartons: 1, supplier: '  Acme ' }).supplier, 'Acme');
    assert.equal(readAdjustment({ productId: 1, cartons: 1, supplier: '' }).supplier, 'N/A');
  });
});

// The reads and writes a fault can meet.
const FAULTS = { store: ['get', 'put', 'add'] };

describe('all or nothing', () => {
  let fault = null;
  beforeEach(() => seed([product(1, 12, 45, [JUNE, UNDATED, MAY])]));
  afterEach(() => fault?.restore());

  for (const type of ['ADD', 'SUBTRACT']) {
    test(`${type}: a fault at the read, the product write or the log write leaves both stores as they were`, async () => {
      let faults = 0;
      for (let n = 1; ; n++) {
        await seed([product(1, 12, 45, [JUNE, UNDATED, MAY])]);
        const before = [await all('products'), await all('inventory_logs')];
        fault = injectFault(n, FAULTS);
        let failed = null;
        try {
          await adjust({ productId: 1, type, cartons: 1, pieces: 2, expiry: '2026-08-01' });
        } catch (err) {
          failed = err;
        }
        const reached = fault.calls();
        fault.restore();
        fault = null;
        if (!failed) {
          assert.ok(reached < n);
          break;
        }
        assert.match(failed.message, /injected fault/);
        assert.deepEqual([await all('products'), await all('inventory_logs')], before, `fault at call ${n}`);
        faults += 1;
      }
      assert.equal(faults, 3, 'read, product write and log write each failed once');
    });
  }
});
