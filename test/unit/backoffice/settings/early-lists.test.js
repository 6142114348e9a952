// The shared lists read from start-up on and taken by the first load equal a
// fresh read of their stores, whatever happened in between.
import 'fake-indexeddb/auto';
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx, zavCommit, zavIdbReq } from '../../../../app/store/db.js';
import { state } from '../../../../app/store/state.js';
import { invalidateCache } from '../../../../app/store/cache.js';
import { refreshAllData, startListReads } from '../../../../app/backoffice/settings/refresh.js';
import { freshDb } from '../../../support/fresh-db.js';

const LISTS = {
  products: 'productsList',
  customers: 'customersList',
  suppliers: 'suppliersList',
  lto: 'ltoPromos',
  archived_summaries: 'archivedSummaries',
};
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const product = (id, name) => ({ id, name, stock: 10, piecesPerCarton: 1, basePricePiece: 5, batches: [] });

beforeEach(async () => {
  await freshDb();
  invalidateCache();
  for (const name of Object.values(LISTS)) state[name] = [];
  await dbTx('products', 'readwrite', (s) => {
    for (let id = 1; id <= 30; id++) s.put(product(id, `Item ${id}`));
  });
  await dbTx('customers', 'readwrite', (s) => s.put({ id: 1, name: 'Corner Shop', balance: 0 }));
  await dbTx('suppliers', 'readwrite', (s) => s.put({ id: 1, name: 'Mill' }));
  invalidateCache();
});

const putProducts = (records) =>
  zavCommit(['products'], async (tx) => {
    for (const r of records) await zavIdbReq(tx.objectStore('products').put(r));
  });

// What comes between the start of the early reads and the first load.
const CASES = [
  ['nothing', async () => {}],
  ['a product edited', () => putProducts([product(7, 'Edited tea')])],
  ['a product added', () => putProducts([product(31, 'New soap')])],
  ['a product deleted', () => zavCommit(['products'], async (tx) => zavIdbReq(tx.objectStore('products').delete(3)))],
  ['a customer added', () => dbTx('customers', 'readwrite', (s) => s.put({ id: 2, name: 'Kiosk', balance: 0 }))],
  ['the lists cache dropped', async () => invalidateCache()],
];

for (const [what, between] of CASES) {
  test(`the first load after early reads equals a fresh read: ${what}`, async () => {
    startListReads();
    await between();
    await refreshAllData();
    for (const [store, name] of Object.entries(LISTS)) assert.deepEqual(state[name], await all(store), store);
  });
}

test('a forced load reads afresh and leaves no early reads for later', async () => {
  startListReads();
  // Written past the write path: only a fresh read sees it.
  await new Promise((resolve, reject) => {
    const tx = state.db.transaction('products', 'readwrite');
    tx.objectStore('products').put(product(40, 'Bypass'));
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  await refreshAllData(true);
  assert.deepEqual(state.productsList, await all('products'));
  assert.equal(state.productsList.at(-1).name, 'Bypass');
});
