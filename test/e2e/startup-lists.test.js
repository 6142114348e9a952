// Start-up on a big catalogue: the sign-in card comes first, the shared lists
// load behind it, and a cashier who signs in at once still gets a POS that sells.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { createOwner, OWNER, saleSettled, signedIn } from '../support/app-page.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const PRODUCTS = 20000;

test('the sign-in card shows before the shared lists; signing in at once gives a working POS', async () => {
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await createOwner(page);
  await page.evaluate(async (n) => {
    await window.dbTx('products', 'readwrite', (s) => {
      for (let i = 1; i <= n; i++) {
        s.put({
          id: i,
          name: `Item ${i}`,
          category: `Cat ${i % 40}`,
          barcode: String(8900000000000 + i),
          barcodes: [String(8900000000000 + i)],
          sku: `SKU-${i}`,
          piecesPerCarton: 12,
          costPrice: 80,
          basePricePiece: 100,
          desiredPriceCarton: 1200,
          desiredPricePiece: 100,
          minStock: 5,
          stock: 500,
          batches: [{ qty: 500, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }],
          description: 'x'.repeat(400),
        });
      }
    });
  }, PRODUCTS);

  // Each frame of the reloaded page notes how many products were loaded when
  // the sign-in card was first on screen.
  await page.addInitScript(() => {
    const look = () => {
      const overlay = document.getElementById('login-overlay');
      if (overlay && overlay.classList.contains('open') && document.getElementById('login-username')?.offsetParent) {
        window.__atCard = { products: (window.productsList || []).length, listsReady: window.zavBoot?.listsReady };
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.evaluate(() => sessionStorage.clear());
  await page.reload();
  await page.waitForFunction(() => window.__atCard);
  assert.deepEqual(await page.evaluate(() => window.__atCard), { products: 0, listsReady: false });

  // Straight away, while the catalogue is still loading.
  await page.fill('#login-username', OWNER.username);
  await page.fill('#login-password', OWNER.password);
  await page.press('#login-password', 'Enter');
  await signedIn(page);
  await page.locator('#view-pos').waitFor();
  await page.fill('#pos-search', String(8900000000000 + PRODUCTS));
  await page.press('#pos-search', 'Enter');
  await page.locator('.cart-item', { hasText: `Item ${PRODUCTS}` }).waitFor();
  assert.equal(await page.evaluate(() => window.productsList.length), PRODUCTS);
  // The lists read behind the card are what a fresh read of their stores gives.
  await page.waitForFunction(() => window.zavBoot.listsReady);
  const differ = await page.evaluate(async () => {
    const lists = {
      products: 'productsList',
      customers: 'customersList',
      suppliers: 'suppliersList',
      lto: 'ltoPromos',
      archived_summaries: 'archivedSummaries',
    };
    const out = [];
    for (const [store, name] of Object.entries(lists)) {
      const fresh = await window.dbTx(store, 'readonly', (s) => s.getAll());
      if (JSON.stringify(window[name]) !== JSON.stringify(fresh)) out.push(store);
    }
    return out;
  });
  assert.deepEqual(differ, []);
  await page.click('#btn-complete-sale');
  await saleSettled(page);
  const sales = await page.evaluate(() => window.dbTx('sales', 'readonly', (s) => s.getAll()));
  assert.deepEqual(
    sales.map((s) => [s.items[0].product.name, s.paymentMethod]),
    [[`Item ${PRODUCTS}`, 'Cash']],
  );
  await page.close();
});
