// The shared lists in the real window after a restart on a shop with
// accounts: read while the sign-in card is up, they equal a fresh read of
// their stores in WebKit's IndexedDB.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { tempDir } from '../support/paths.js';

const home = tempDir('zav-desk-lists-');
let desk;
after(async () => {
  await desk?.stop();
  home.cleanup();
});

// In the page: each shared list against its store read afresh ('' when all equal).
const COMPARE = `
  const lists = { products: 'productsList', customers: 'customersList', suppliers: 'suppliersList',
    lto: 'ltoPromos', archived_summaries: 'archivedSummaries' };
  const differ = [];
  for (const [store, name] of Object.entries(lists)) {
    const fresh = await dbTx(store, 'readonly', (s) => s.getAll());
    if (JSON.stringify(window[name]) !== JSON.stringify(fresh)) differ.push(store);
  }
  return { differ, products: window.productsList.length };`;

test('the lists ready behind the card after a restart equal a fresh read', async () => {
  desk = await startDesktop({ home: home.dir });
  await createOwnerInWindow(desk);
  await desk.eval(`
    await dbTx('products', 'readwrite', (s) => {
      for (let i = 1; i <= 300; i++) s.put({ id: i, name: 'Item ' + i, category: 'Cat ' + (i % 7), stock: i % 9,
        piecesPerCarton: 12, basePricePiece: 10, barcodes: [String(8900000 + i)], batches: [] });
    });
    await dbTx('customers', 'readwrite', (s) => s.put({ id: 1, name: 'Corner Shop', balance: 0 }));
    await dbTx('suppliers', 'readwrite', (s) => s.put({ id: 1, name: 'Mill' }));`);
  await desk.stop();
  desk = await startDesktop({ home: home.dir });
  await desk.waitFor('return window.zavBoot && window.zavBoot.listsReady');
  assert.equal(await desk.eval('return window.zavBoot.phase'), 'signed-out');
  assert.deepEqual(await desk.eval(COMPARE), { differ: [], products: 300 });
});
