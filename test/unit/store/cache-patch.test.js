// The caches that follow their stores: after every kind of write the
// patched lists stay cached and equal what a fresh read gives.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx, zavCommit, zavIdbReq } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { zavCacheGet, zavPatchList } from '../../../app/store/cache.js';
import { KEPT_CHANGES } from '../../../app/store/db-marks.js';
import { getCachedSales, getCachedCreditNotes } from '../../../app/store/db-read.js';
import { zavSlimSale } from '../../../app/store/slim.js';
import { refreshAllData } from '../../../app/backoffice/settings/refresh.js';
import { zavCommitSale } from '../../../app/selling/sale-commit.js';
import { zavCommitCreditNote } from '../../../app/selling/credit-note-commit.js';
import {
  offeredLines,
  returnedLines,
  priceReturn,
  returnPlan,
  returnRecord,
} from '../../../app/registers/credit-notes/return-math.js';
import { zavRsClear, zavRsPut } from '../../../app/safety/backup-io.js';
import { zavCustomersCover } from '../../../app/registers/account-cover-read.js';
import { SLIM_STORE } from '../../../app/store/db-derived.js';
import { STAT_KEYS, OWING_KEY } from '../../../app/lib/stats-keys.js';
import { freshDb } from '../../support/fresh-db.js';
import { salePlan } from '../../support/sale-plan.js';

const NOW = new Date('2026-03-10T09:30:00.000Z');
const WHO = { branch: 'Main Branch', businessTitle: 'ZAV', user: 'owner', role: 'admin' };
const TEA = {
  id: 1,
  name: 'Tea',
  piecesPerCarton: 12,
  costPrice: 6,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
  stock: 120,
  batches: [{ qty: 120, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }],
};
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const LIST_OF = {
  products: 'productsList',
  customers: 'customersList',
  suppliers: 'suppliersList',
  lto: 'ltoPromos',
  archived_summaries: 'archivedSummaries',
};

// The cached values, which must still be there: patched, not dropped.
async function cachedNow() {
  const lists = zavCacheGet('lists');
  const sales = zavCacheGet('sales');
  const notes = zavCacheGet('credit_notes');
  const owing = zavCacheGet('owing');
  assert.ok(lists && sales && notes && owing, 'every followed cache survives the write');
  return { lists, sales, notes, owing };
}

async function assertFresh({ lists, sales, notes, owing }) {
  const owes = (await all(SLIM_STORE)).filter((inv) => inv[STAT_KEYS]?.includes(OWING_KEY));
  for (const [customer, invoices] of owing) {
    assert.deepEqual(
      [...invoices.values()].sort((a, b) => a.id - b.id),
      owes.filter((inv) => Number(inv.customerId) === customer),
      `owing invoices of customer ${customer}`,
    );
  }
  for (const [store, name] of Object.entries(LIST_OF)) assert.deepEqual(lists[name], await all(store), store);
  assert.deepEqual(sales, (await all('sales')).map(zavSlimSale), 'sales');
  assert.deepEqual(notes, await all('credit_notes'), 'credit notes');
}

const saleOf = (cartons) => salePlan([{ product: TEA, ctn: cartons, pcs: 0 }], { who: WHO, now: NOW });

async function returnOne() {
  const [invoice] = await all('sales');
  const offered = offeredLines(invoice, new Map());
  const lines = returnedLines(offered, [12]);
  const { totals } = priceReturn(invoice, lines, null);
  const split = { cash: totals.total, digital: 0, credit: 0 };
  const { plan, free } = returnPlan(invoice, lines, offered, 'CN-000001', split);
  await zavCommitCreditNote(plan, returnRecord(invoice, lines, totals, split, free, WHO, NOW), { now: NOW, who: WHO });
}

describe('caches patched by the write path', () => {
  before(async () => {
    await freshDb();
    state.ltoPromos = [];
    state.taxConfig = null;
    await zavRsPut('products', [structuredClone(TEA), { id: 2, name: 'Soap', stock: 5 }, { id: 3, name: 'Salt' }]);
    await zavRsPut('customers', [
      { id: 1, name: 'Ali', balance: 0 },
      { id: 2, name: 'Bilal', balance: 0 },
    ]);
    await zavRsPut('suppliers', [{ id: 1, name: 'Mills' }]);
    await zavRsPut('sales', [{ id: 40, date: '2026-03-01T10:00:00.000Z', paymentMethod: 'Cash', items: [] }]);
    state.productsList = await all('products');
  });

  const WRITES = [
    ['an add', () => dbTx('products', 'readwrite', (s) => s.add({ name: 'Rice', stock: 3 }))],
    ['a put of a known key', () => dbTx('customers', 'readwrite', (s) => s.put({ id: 2, name: 'Bilal', balance: 9 }))],
    ['a put below the newest key', () => zavRsPut('products', [{ id: 0, name: 'Sugar' }])],
    ['a delete', () => dbTx('products', 'readwrite', (s) => s.delete(3))],
    ['a clear', () => dbTx('suppliers', 'readwrite', (s) => s.clear())],
    ['a range delete', () => dbTx('sales', 'readwrite', (s) => s.delete(IDBKeyRange.bound(1, 40, false, true)))],
    [
      'a put then a delete of the same key in one commit',
      () =>
        zavCommit(['customers'], async (tx) => {
          const s = tx.objectStore('customers');
          await zavIdbReq(s.put({ id: 5, name: 'Gone' }));
          await zavIdbReq(s.delete(5));
          await zavIdbReq(s.put({ id: 1, name: 'Ali', balance: 4 }));
        }),
    ],
    [
      'a cursor update',
      () =>
        dbTx('customers', 'readwrite', (s) => {
          const req = s.openCursor();
          req.onsuccess = () => {
            const c = req.result;
            if (!c) return;
            c.update({ ...c.value, area: 'Bazaar' });
            c.continue();
          };
        }),
    ],
    ['a sale', () => zavCommitSale(saleOf(2), { now: NOW })],
    [
      'an invoice that owes, then one settled',
      async () => {
        const owing = { date: NOW.toISOString(), customerId: 1, paymentMethod: 'Credit', creditAdded: 50, items: [] };
        await zavRsPut('sales', [
          { id: 60, ...owing },
          { id: 61, ...owing },
        ]);
        await zavRsPut('sales', [{ id: 60, ...owing, creditAdded: 0, status: 'Paid' }]);
      },
    ],
    ['a return', returnOne],
    [
      'a restore',
      async () => {
        for (const store of ['products', 'sales']) await zavRsClear(store);
        await zavRsPut('products', [{ id: 7, name: 'Oil' }, structuredClone(TEA)]);
        await zavRsPut('sales', [{ id: 3, date: '2025-01-01T00:00:00.000Z', paymentMethod: 'Credit', items: [] }]);
      },
    ],
  ];
  for (const [kind, write] of WRITES) {
    test(kind, async () => {
      await refreshAllData();
      await Promise.all([getCachedSales(), getCachedCreditNotes(), zavCustomersCover([1])]);
      await write();
      await assertFresh(await cachedNow());
    });
  }

  test('a commit of more records than are kept drops the cache, to be read afresh', async () => {
    await getCachedSales();
    const many = Array.from({ length: KEPT_CHANGES + 1 }, (_, i) => ({ id: 1000 + i, date: NOW.toISOString() }));
    await zavRsPut('sales', many);
    assert.equal(zavCacheGet('sales'), undefined);
    assert.deepEqual(await getCachedSales(), (await all('sales')).map(zavSlimSale));
  });
});

test('a patched list keeps key order and leaves the cached array as it was', () => {
  const list = [{ id: 2 }, { id: 4 }, { id: 6 }];
  const changes = new Map([
    [4, null],
    [1, { id: 1 }],
    [6, { id: 6, v: 1 }],
    [9, { id: 9 }],
  ]);
  const out = zavPatchList(list, { store: 'x', all: false, ranges: [IDBKeyRange.only(2)], changes });
  assert.deepEqual(out, [{ id: 1 }, { id: 6, v: 1 }, { id: 9 }]);
  assert.deepEqual(list, [{ id: 2 }, { id: 4 }, { id: 6 }]);
});
