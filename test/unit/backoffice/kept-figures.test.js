// The dashboard's stock and credit figures are worked out once per pair of
// lists and local day: the same lists read nothing again, a written list or
// a new day gives fresh figures.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { keptStockFigures } from '../../../app/backoffice/dashboard/kept-figures.js';

const DAY = new Date(2026, 2, 10, 9);
const products = [
  { id: 1, name: 'Tea', stock: 2, minStock: 5, costPrice: 10, batches: [{ qty: 2, expiry: '2026-03-10' }] },
  { id: 2, name: 'Salt', stock: 50, minStock: 5, costPrice: 1, batches: [] },
];
// 70 days before DAY: past the 60-day mark.
const customers = [{ id: 1, balance: 30, creditLedger: [{ date: new Date(2025, 11, 30).toISOString(), left: 30 }] }];

test('kept while the lists and the day stay; a written list and a new day are worked out again', () => {
  const first = keptStockFigures(products, customers, DAY);
  assert.deepEqual(
    [first.value.cost, first.low.map((p) => p.id), first.overdue, first.expiry.found.map((f) => f.status)],
    [70, [1], { amount: 30, count: 1 }, ['EXPIRING']],
  );
  const later = new Date(2026, 2, 10, 23, 59);
  assert.equal(keptStockFigures(products, customers, later), first, 'same lists, same day: nothing walked');

  const written = products.map((p) => (p.id === 2 ? { ...p, stock: 3 } : p));
  const afterWrite = keptStockFigures(written, customers, later);
  assert.deepEqual([afterWrite.value.cost, afterWrite.low.map((p) => p.id)], [23, [1, 2]]);

  const nextDay = keptStockFigures(written, customers, new Date(2026, 2, 11, 0, 1));
  assert.notEqual(nextDay, afterWrite);
  assert.deepEqual(
    nextDay.expiry.found.map((f) => f.status),
    ['EXPIRED'],
    'the batch of the 10th has expired on the 11th',
  );
});
