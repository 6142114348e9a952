import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  addStockBatch,
  deductStockBatches,
  getExpiringProducts,
  getNearestExpiry,
  PRE_BATCH_ADDED_AT,
} from '../../../app/store/batches.js';

const at = (iso) => new Date(iso);

describe('deductStockBatches', () => {
  const cases = [
    {
      name: 'earliest expiry first, undated last',
      batches: [
        { qty: 10, expiry: '2025-03-01', addedAt: '2024-06-01T00:00:00.000Z' },
        { qty: 5, expiry: null, addedAt: '2024-01-01T00:00:00.000Z' },
        { qty: 8, expiry: '2025-02-01', addedAt: '2024-07-01T00:00:00.000Z' },
      ],
      take: 12,
      short: 0,
      left: [
        [6, '2025-03-01'],
        [5, null],
      ],
    },
    {
      name: 'same expiry: oldest addedAt first',
      batches: [
        { qty: 4, expiry: '2025-05-01', addedAt: '2024-09-01T00:00:00.000Z' },
        { qty: 4, expiry: '2025-05-01', addedAt: '2024-08-01T00:00:00.000Z' },
      ],
      take: 5,
      short: 0,
      left: [[3, '2025-05-01']],
      leftAddedAt: ['2024-09-01T00:00:00.000Z'],
    },
    {
      name: 'more than the batches hold empties them and returns the shortfall',
      batches: [{ qty: 2.5, expiry: null, addedAt: '2024-01-01T00:00:00.000Z' }],
      take: 4,
      short: 1.5,
      left: [],
    },
    {
      name: '0.004 pieces rounds to nothing',
      batches: [{ qty: 2, expiry: null, addedAt: '2024-01-01T00:00:00.000Z' }],
      take: 0.004,
      short: 0,
      left: [[2, null]],
    },
    {
      name: 'a rest of 0.001 or less is dropped',
      batches: [
        { qty: 3.001, expiry: null, addedAt: '2024-01-01T00:00:00.000Z' },
        { qty: 1, expiry: null, addedAt: '2024-02-01T00:00:00.000Z' },
      ],
      take: 3,
      short: 0,
      left: [[1, null]],
    },
    {
      name: 'fractions are rounded after each step',
      batches: [
        { qty: 0.1, expiry: '2025-01-01', addedAt: '2024-01-01T00:00:00.000Z' },
        { qty: 0.2, expiry: '2025-01-02', addedAt: '2024-01-01T00:00:00.000Z' },
      ],
      take: 0.25,
      short: 0,
      left: [[0.05, '2025-01-02']],
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const product = { stock: 99, batches: structuredClone(c.batches) };
      assert.equal(deductStockBatches(product, c.take), c.short);
      assert.deepEqual(
        product.batches.map((b) => [b.qty, b.expiry]),
        c.left,
      );
      if (c.leftAddedAt)
        assert.deepEqual(
          product.batches.map((b) => b.addedAt),
          c.leftAddedAt,
        );
    });
  }

  test('stock from before batches becomes one undated batch at time 0', () => {
    const product = { stock: 24 };
    assert.equal(deductStockBatches(product, 10), 0);
    assert.deepEqual(product.batches, [{ qty: 14, expiry: null, addedAt: PRE_BATCH_ADDED_AT }]);
    const empty = { stock: 0, batches: [] };
    assert.equal(deductStockBatches(empty, 3), 3);
    assert.deepEqual(empty.batches, []);
  });
});

test('addStockBatch appends, never merges, and ignores 0 or less', () => {
  const product = { stock: 0 };
  addStockBatch(product, 5.004, '2025-04-01', at('2025-01-10T10:00:00.000Z'));
  addStockBatch(product, 3, null, at('2025-01-11T10:00:00.000Z'));
  addStockBatch(product, 0.004, null);
  addStockBatch(product, -2, null);
  assert.deepEqual(product.batches, [
    { qty: 5, expiry: '2025-04-01', addedAt: '2025-01-10T10:00:00.000Z' },
    { qty: 3, expiry: null, addedAt: '2025-01-11T10:00:00.000Z' },
  ]);
});

test('returned goods are consumed after all dated stock', () => {
  const product = { stock: 0, batches: [{ qty: 2, expiry: '2030-01-01', addedAt: '2025-01-01T00:00:00.000Z' }] };
  addStockBatch(product, 2, null, at('2020-01-01T00:00:00.000Z'));
  deductStockBatches(product, 2);
  assert.deepEqual(
    product.batches.map((b) => [b.qty, b.expiry]),
    [[2, null]],
  );
});

test('getExpiringProducts: expired before today, expiring up to today + 30', () => {
  const now = new Date(2025, 5, 15, 14, 30); // 15 June, afternoon, local
  const p = {
    name: 'Milk',
    batches: [
      { qty: 1, expiry: '2025-06-14' }, // yesterday
      { qty: 1, expiry: '2025-06-15' }, // today
      { qty: 1, expiry: '2025-07-15' }, // today + 30
      { qty: 1, expiry: '2025-07-16' }, // today + 31
      { qty: 0, expiry: '2025-06-01' }, // empty batch
      { qty: 1, expiry: null },
      { qty: 1, expiry: 'soon' },
      { qty: 1, expiry: '2025-06-31' }, // no such day: not read as 1 July
    ],
  };
  const found = getExpiringProducts([p], now).map((e) => [e.batch.expiry, e.status]);
  assert.deepEqual(found, [
    ['2025-06-14', 'EXPIRED'],
    ['2025-06-15', 'EXPIRING'],
    ['2025-07-15', 'EXPIRING'],
  ]);
});

test('getNearestExpiry: earliest dated batch with stock', () => {
  assert.equal(
    getNearestExpiry({
      batches: [
        { qty: 1, expiry: '2025-09-01' },
        { qty: 0, expiry: '2025-01-01' },
        { qty: 2, expiry: '2025-03-10' },
        { qty: 2, expiry: null },
      ],
    }),
    '2025-03-10',
  );
  assert.equal(getNearestExpiry({ batches: [{ qty: 2, expiry: null }] }), null);
  assert.equal(getNearestExpiry({}), null);
});
