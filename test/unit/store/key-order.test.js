// Whether the invoices' keys follow their dates, kept by the write path, and
// the day reads that use it: by key range they give the records the date
// index gives, also once a restore numbered invoices out of date order.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { zavCheckKeyOrder, zavGetAllDated } from '../../../app/store/key-order.js';
import { zavGetAllIn } from '../../../app/store/db-batch.js';
import { SLIM_STORE } from '../../../app/store/db-derived.js';
import { zavSpecToRange, zavDateSpec } from '../../../app/lib/ranges.js';
import { freshDb } from '../../support/fresh-db.js';

const HOUR = 3600000;
const at = (hours) => new Date(Date.UTC(2026, 2, 1) + hours * HOUR).toISOString();
const sale = (id, hours) => ({ id, date: at(hours), paymentMethod: 'Cash', totalPayable: id, items: [] });
const put = (records) => dbTx('sales', 'readwrite', (s) => records.forEach((r) => s.put(r)));
const restoreThen = async (record) => {
  await dbTx('sales', 'readwrite', (s) => s.clear());
  await put(Array.from({ length: 4100 }, (_, i) => sale(i + 1, i / 10)));
  await put([record]);
};
const DAYS = ['2026-03-01', '2026-03-02', '2026-03-05', '2026-03-09'];

// Every day read by key range equals the same day through the date index.
async function assertDaysAgree() {
  for (const day of DAYS) {
    const range = zavSpecToRange(zavDateSpec(day, day));
    const byId = (list) => list.map((r) => r.id).sort((a, b) => a - b);
    const [dated, indexed] = await Promise.all([
      zavGetAllDated(SLIM_STORE, range),
      zavGetAllIn(SLIM_STORE, 'date', range),
    ]);
    assert.deepEqual(byId(dated), byId(indexed), day);
  }
}

describe('keys that follow dates', () => {
  before(async () => {
    await freshDb();
    // Five invoices a day for eight days, numbered in date order; ties share an hour.
    await put(Array.from({ length: 40 }, (_, i) => sale(i + 1, Math.floor(i / 2) * 5)));
  });

  const STEPS = [
    // what is written, whether keys follow dates afterwards
    ['a pass over invoices numbered in date order', async () => {}, true],
    ['a new sale dated after the newest', () => put([sale(41, 200)]), true],
    ['an edit that keeps its date', () => put([{ ...sale(20, 45), totalPayable: 9 }]), true],
    ['a deleted invoice', () => dbTx('sales', 'readwrite', (s) => s.delete(5)), true],
    ['an edit dated before the invoice ahead of it', () => put([sale(30, 1)]), false],
    ['an edit that puts its date back: a few writes never reorder the store', () => put([sale(30, 70)]), false],
    [
      'a restore of many invoices numbered in date order',
      async () => {
        await dbTx('sales', 'readwrite', (s) => s.clear());
        await put(Array.from({ length: 60 }, (_, i) => sale(i + 1, i * 3)));
      },
      true,
    ],
    [
      'a restore that numbers invoices out of date order',
      async () => {
        await dbTx('sales', 'readwrite', (s) => s.clear());
        await put(Array.from({ length: 60 }, (_, i) => sale(i + 1, (60 - i) * 3)));
      },
      false,
    ],
    // More invoices than one batch of the pass, so the next write comes while it reads.
    ['a sale while the pass reads a large restore', () => restoreThen(sale(5000, 9000)), true],
    ['an edit out of date order while the pass reads', () => restoreThen(sale(10, 9000)), false],
    ['an invoice without a date', () => put([{ id: 99, paymentMethod: 'Cash' }]), false],
  ];
  for (const [what, write, follows] of STEPS) {
    test(what, async () => {
      await write();
      assert.equal(await zavCheckKeyOrder('sales'), follows);
      await assertDaysAgree();
    });
  }
});
