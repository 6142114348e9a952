// Whether the invoices' keys follow their dates, kept by the write path, and
// the day reads that use it: by key range they give the records the date
// index gives, also once a restore numbered invoices out of date order. What
// a check found is kept across loads, and trusted only while it still holds.
import 'fake-indexeddb/auto';
import { test, describe, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx, initDB } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { ORDER_MARK_KEY } from '../../../app/store/key-order-mark.js';
import { MemoryStorage } from './memory-storage.js';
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

// A page load: the database opened again, nothing kept in memory.
async function reload() {
  state.db.close();
  state.db = null;
  await initDB();
}

// How many batches of a full pass the check after a load reads, and what it finds.
async function checkAfterLoad() {
  const getAll = IDBObjectStore.prototype.getAll;
  let batches = 0;
  IDBObjectStore.prototype.getAll = function (query, count) {
    if (count === 2000) batches += 1;
    return getAll.call(this, query, count);
  };
  try {
    await reload();
    return { follows: await zavCheckKeyOrder('sales'), batches };
  } finally {
    IDBObjectStore.prototype.getAll = getAll;
  }
}

const savedMark = () => JSON.parse(localStorage.getItem(ORDER_MARK_KEY));
const rawPut = (store, record) =>
  new Promise((resolve, reject) => {
    const tx = state.db.transaction(store, 'readwrite');
    tx.objectStore(store).put(record);
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });

describe('the key order across page loads', () => {
  before(() => {
    globalThis.localStorage = new MemoryStorage();
  });
  beforeEach(async () => {
    localStorage.clear();
    await freshDb();
    await put(Array.from({ length: 40 }, (_, i) => sale(i + 1, i * 2)));
    assert.equal(await zavCheckKeyOrder('sales'), true);
  });

  const LOADS = [
    // what happened before the page closed, whether keys follow dates after the load, whether it walked the store
    ['nothing since the check', async () => {}, true, false],
    ['a sale after the newest, checked before the page closed', () => put([sale(41, 200)]), true, false],
    ['two sales at once', () => Promise.all([put([sale(41, 200)]), put([sale(42, 201)])]), true, false],
    ['an edit dated before the invoice ahead of it', () => put([sale(30, 1)]), false, true],
    [
      'a restore numbered in date order',
      async () => {
        await dbTx('sales', 'readwrite', (s) => s.clear());
        await put(Array.from({ length: 60 }, (_, i) => sale(i + 1, i * 3)));
      },
      true,
      false,
    ],
    ['a newer invoice written past the write path', () => rawPut(SLIM_STORE, sale(90, 0)), false, true],
    ['a mark that is not one', async () => localStorage.setItem(ORDER_MARK_KEY, '{"v":1,'), true, true],
    [
      'the mark of another version of the database',
      async () => localStorage.setItem(ORDER_MARK_KEY, JSON.stringify({ ...savedMark(), version: 1 })),
      true,
      true,
    ],
    [
      'a mark without its date',
      async () => localStorage.setItem(ORDER_MARK_KEY, JSON.stringify({ ...savedMark(), date: '' })),
      true,
      true,
    ],
  ];
  for (const [what, before, follows, walked] of LOADS) {
    test(what, async () => {
      await before();
      await zavCheckKeyOrder('sales');
      const found = await checkAfterLoad();
      assert.equal(found.follows, follows, what);
      assert.equal(found.batches > 0, walked, `${what}: walked the store`);
      await assertDaysAgree();
    });
  }

  test('a write forgets the mark before it starts, and its check saves it again', async () => {
    assert.equal(savedMark().key, 40);
    const writing = put([sale(41, 200)]);
    assert.equal(localStorage.getItem(ORDER_MARK_KEY), null);
    await writing;
    assert.equal(await zavCheckKeyOrder('sales'), true);
    assert.equal(savedMark().key, 41);
  });

  test('a page that closed between a write and its check walks the store on the next load', async () => {
    // The check the write starts never ends: the page is gone.
    const openCursor = IDBObjectStore.prototype.openCursor;
    IDBObjectStore.prototype.openCursor = () => ({});
    try {
      await put([sale(30, 1)]);
    } finally {
      IDBObjectStore.prototype.openCursor = openCursor;
    }
    const found = await checkAfterLoad();
    assert.equal(found.follows, false);
    assert.ok(found.batches > 0);
    await assertDaysAgree();
  });
});
