// Building the catalogue and receiving stock through the screens of a real
// browser against browser mode: a product with two barcodes and carton and
// piece prices, 5 cartons received with an expiry, sold on the POS by
// barcode, the stock log and the list after the sale, and the refusals.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { allRecords, createOwner, saleSettled, waitToast } from '../support/app-page.js';
import bwipjs from 'bwip-js';

let host;
let browser;
let page;
before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  page = await newPage(browser);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await createOwner(page);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const menu = (view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);
const modalGone = () => page.locator('#modal.show').waitFor({ state: 'hidden' });
const productRow = (name) => page.locator('#table-products tbody tr', { hasText: name });

async function fillProduct(fields) {
  for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, String(value));
}

async function addBarcode(code) {
  await page.fill('#p-barcode', code);
  await page.press('#p-barcode', 'Enter');
}

async function openAdjust(productText) {
  await page.click('#btn-stock-adjust');
  await page.locator('#stock-adjust-form').waitFor();
  await page.fill('#adj-product-search', productText);
  await page.locator('#adj-product-list .dd-item', { hasText: productText }).first().waitFor();
  await page.press('#adj-product-search', 'ArrowDown');
  await page.press('#adj-product-search', 'Enter');
}

describe('catalogue and stock from the screens', () => {
  test('a product with two barcodes and carton and piece prices is saved', async () => {
    await menu('products');
    await page.locator('#table-products', { hasText: 'No products found' }).waitFor();
    await page.click('#btn-add-product');
    await page.locator('#product-form', { hasText: 'Add New Product' }).waitFor();
    await fillProduct({ 'p-name': 'Green Tea', 'p-brand': 'Leaf', 'p-cat': 'Drinks', 'p-sku': 'GT-12' });
    await addBarcode('8901111111111');
    await addBarcode('8902222222222');
    await addBarcode('8901111111111'); // the same code again keeps one chip
    assert.deepEqual(await page.locator('#p-bc-chips .p-chip').allInnerTexts(), [
      '8901111111111\n×',
      '8902222222222\n×',
    ]);
    await fillProduct({ 'p-ppc': 12, 'p-cost-ctn': 960, 'p-base-ctn': 1200, 'p-des-ctn': 1150, 'p-des-pcs': 100 });
    assert.equal(await page.inputValue('#p-cost-pcs'), '80.00');
    assert.equal(await page.inputValue('#p-base-pcs'), '100.00');
    await page.fill('#p-min', '0');
    await page.click('#p-save');
    await waitToast(page, 'Product saved successfully');
    await modalGone();

    const [p] = await allRecords(page, 'products');
    assert.deepEqual(
      [p.name, p.barcode, p.barcodes, p.sku, p.piecesPerCarton, p.costPrice, p.basePricePiece],
      ['Green Tea', '8901111111111', ['8901111111111', '8902222222222'], 'GT-12', 12, 80, 100],
    );
    assert.deepEqual(
      [p.desiredPriceCarton, p.desiredPricePiece, p.minStock, p.stock, p.batches, p.supplierName],
      [1150, 100, 5, 0, [], 'N/A'],
    );
    const row = await productRow('Green Tea').innerText();
    assert.match(row, /8901111111111 \+1/);
    assert.match(row, /960\.00\s+1200\.00/);
    assert.match(row, /0 CTN \+ 0 PCS/);
  });

  test('5 cartons received with an expiry: stock, batch and the log', async () => {
    await menu('inventory');
    await openAdjust('Green Tea');
    await page.locator('#adj-rate', { hasText: 'Conversion Rate: 1 Carton = 12 Pieces' }).waitFor();
    await page.fill('#adj-supp-search', 'Leaf Traders');
    await page.fill('#adj-ctn', '5');
    await page.fill('#adj-expiry', '2030-06-30');
    await page.click('#stock-adjust-form button[type="submit"]');
    await waitToast(page, 'New Total Stock: 5 CTN + 0 PCS');
    await modalGone();

    const [p] = await allRecords(page, 'products');
    assert.equal(p.stock, 60);
    assert.deepEqual(
      p.batches.map((b) => [b.qty, b.expiry]),
      [[60, '2030-06-30']],
    );
    const [log] = await allRecords(page, 'inventory_logs');
    assert.deepEqual(
      [log.type, log.product, log.qtyChange, log.cost, log.supplier, log.expiry, log.user],
      ['ADJUST_ADD', 'Green Tea', 60, 4800, 'Leaf Traders', '2030-06-30', 'owner'],
    );
  });

  test('found on the POS by typing a barcode; 1 carton 3 pieces sold', async () => {
    await menu('pos');
    await page.fill('#pos-search', '8902222222222');
    await page.press('#pos-search', 'Enter');
    const line = page.locator('.cart-item', { hasText: 'Green Tea' });
    await line.waitFor();
    for (const [field, value] of [
      ['.ci-ctn', '1'],
      ['.ci-pcs', '3'],
    ]) {
      await line.locator(field).fill(value);
      await line.locator(field).press('Enter');
    }
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual(
      sale.items.map((l) => [l.product.name, l.ctn, l.pcs]),
      [['Green Tea', 1, 3]],
    );
  });

  test('the stock log shows the restock and the list the new stock', async () => {
    await menu('inventory');
    // The Type column speaks the type filter's words, not the stored code.
    const logRow = page.locator('#table-inventory-logs tbody tr', { hasText: 'Restock / Add' });
    await logRow.waitFor();
    const text = await logRow.innerText();
    assert.match(text, /Green Tea/);
    assert.match(text, /\+ 5 CTN \+ 0 PCS/);
    assert.match(text, /06\/30\/2030/);
    assert.match(text, /Leaf Traders/);
    assert.match(text, /4800\.00/);
    assert.equal(await logRow.locator('.fa-lock').count(), 1);
    assert.match(
      await page.innerText('#inventory-summary-holder'),
      /Grand Total: 5 CTN \+ 0 PCS \| Total Cost:\s*4800\.00/,
    );
    await page.click('#inventory-logs-toggle');
    assert.deepEqual(
      [await page.locator('#inventory-logs-wrap').isHidden(), await page.innerText('#inventory-logs-toggle')],
      [true, 'Show Logs'],
    );
    assert.equal(await page.evaluate(() => localStorage.getItem('zav_inv_logs_hidden')), '1');
    await page.click('#inventory-logs-toggle');
    await page.locator('#inventory-logs-wrap').waitFor();
    await page.selectOption('#inventory-filter-type', 'CN_RETURN');
    await page.locator('#table-inventory-logs', { hasText: 'No stock logs found' }).waitFor();

    await menu('products');
    await productRow('Green Tea').locator('.bo-badge', { hasText: '3 CTN + 9 PCS' }).waitFor();
  });

  test('editing shows carton prices and keeps the stock and batches', async () => {
    await productRow('Green Tea').locator('[data-edit-product]').click();
    await page.locator('#product-form', { hasText: 'Edit Product' }).waitFor();
    assert.deepEqual(
      [await page.inputValue('#p-cost-ctn'), await page.inputValue('#p-base-ctn'), await page.inputValue('#p-name')],
      ['960', '1200', 'Green Tea'],
    );
    assert.deepEqual(await page.locator('#p-bc-chips .p-chip').count(), 2);
    await page.fill('#p-min', '50');
    await page.click('#p-save');
    await waitToast(page, 'Product saved successfully');
    await modalGone();
    const [p] = await allRecords(page, 'products');
    assert.deepEqual([p.minStock, p.stock, p.batches.map((b) => b.qty)], [50, 45, [45]]);
    await productRow('Green Tea').locator('.bo-badge-red', { hasText: '3 CTN + 9 PCS' }).waitFor();
  });

  test('a barcode another product uses is noted, and saving asks; declining saves nothing', async () => {
    await page.click('#btn-add-product');
    await page.fill('#p-name', 'Copy Tea');
    await addBarcode('8902222222222');
    await waitToast(page, 'Note: "Green Tea" already uses this barcode.');
    await page.click('#p-save');
    await page.locator('#red-warning-modal.show', { hasText: 'DUPLICATE BARCODE / SKU' }).waitFor();
    assert.match(await page.innerText('#red-warning-modal'), /"Green Tea" already uses this barcode or SKU/);
    await page.click('#rw-cancel');
    assert.equal(await page.locator('#product-form').isVisible(), true, 'the form stays open');
    assert.equal((await allRecords(page, 'products')).length, 1);
    await page.click('#p-cancel');
    await modalGone();
  });

  test('the camera button scans a barcode into the list', async () => {
    const png = await bwipjs.toBuffer({ bcid: 'ean13', text: '400638133393', scale: 4, height: 18 });
    // A camera whose picture is a canvas showing the barcode.
    await page.evaluate(
      async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const cam = document.createElement('canvas');
        cam.width = 1280;
        cam.height = 720;
        const ctx = cam.getContext('2d');
        setInterval(() => {
          ctx.fillStyle = '#fff';
          ctx.fillRect(0, 0, cam.width, cam.height);
          ctx.drawImage(img, (cam.width - img.width) / 2, (cam.height - img.height) / 2);
        }, 40);
        const stream = cam.captureStream(25);
        navigator.mediaDevices.getUserMedia = async () => stream;
      },
      `data:image/png;base64,${png.toString('base64')}`,
    );
    await page.click('#btn-add-product');
    await page.click('#p-bc-camera');
    await page.locator('#zav-scanner .scn-title', { hasText: 'Scan product barcode' }).waitFor();
    await page.locator('#zav-scanner .scn-msg', { hasText: 'Barcode added: 4006381333931' }).waitFor();
    await page.locator('#zav-scanner').waitFor({ state: 'detached' });
    assert.deepEqual(await page.locator('#p-bc-chips .p-chip').allInnerTexts(), ['4006381333931\n×']);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'p-sku');
    await page.click('#p-cancel');
    await modalGone();
  });

  test('bad input is refused with a message and changes nothing', async () => {
    await page.click('#btn-add-product');
    await page.click('#p-save');
    await waitToast(page, 'Please enter the Product Name.');
    await fillProduct({ 'p-name': 'Bad Price', 'p-base-ctn': '-5' });
    await page.click('#p-save');
    await waitToast(page, 'Base Selling Price / Carton cannot be negative.');
    await fillProduct({ 'p-base-ctn': '120', 'p-ppc': '12', 'p-des-pcs': '10.01' });
    await page.click('#p-save');
    await waitToast(page, 'Desired Selling Price / Piece cannot be higher than the Base price.');
    await page.fill('#p-cost-ctn', 'ten');
    await page.click('#p-save');
    await waitToast(page, 'Cost Price / Carton must be a number.');
    await page.click('#p-cancel');
    await modalGone();
    assert.equal((await allRecords(page, 'products')).length, 1);

    await menu('inventory');
    await openAdjust('Green Tea');
    await page.selectOption('#adj-type', 'SUBTRACT');
    await page.fill('#adj-ctn', '4');
    await page.click('#stock-adjust-form button[type="submit"]');
    await waitToast(page, 'Cannot subtract 4 CTN + 0 PCS.');
    await page.fill('#adj-ctn', '-1');
    await page.click('#stock-adjust-form button[type="submit"]');
    await waitToast(page, 'Cartons and Pieces must be numbers of 0 or more.');
    assert.equal(await page.locator('#stock-adjust-form').isVisible(), true);
    const [p] = await allRecords(page, 'products');
    assert.equal(p.stock, 45);
    assert.equal((await allRecords(page, 'inventory_logs')).length, 1);
  });

  test('deleting moves the product into the recycle bin', async () => {
    await page.click('#modal .modal-close');
    await modalGone();
    await menu('products');
    await productRow('Green Tea').locator('[data-delete-product]').click();
    await page.locator('#red-warning-modal.show', { hasText: 'REMOVE PRODUCT' }).waitFor();
    await page.click('#rw-proceed');
    await page.locator('#table-products', { hasText: 'No products found' }).waitFor();
    const [entry] = await allRecords(page, 'trash');
    assert.deepEqual([entry.type, entry.data.name, entry.deletedBy], ['products', 'Green Tea', 'owner']);
    assert.equal((await allRecords(page, 'inventory_logs')).length, 1, 'logs naming it stay');
    assert.deepEqual(
      page.errors.filter((e) => !e.startsWith('Failed to load resource')),
      [],
    );
  });
});

test('a stock log range above 100,000 entries is refused; a narrower one loads', async () => {
  // Seeded as data: 100,001 entries a minute apart from 2020-03-01.
  await page.evaluate(async () => {
    const start = Date.UTC(2020, 2, 1);
    await window.dbTx('inventory_logs', 'readwrite', (s) => {
      for (let i = 0; i < 100_001; i++) {
        s.add({
          date: new Date(start + i * 60_000).toISOString(),
          type: 'ADJUST_ADD',
          product: 'Old Stock',
          qtyChange: 1,
          supplier: 'N/A',
          branch: 'Main Branch',
          user: 'owner',
          cost: 1,
          expiry: null,
          note: '',
        });
      }
    });
  });
  await menu('inventory');
  await page.selectOption('#inventory-filter-type', '');
  await page.fill('#inventory-filter-from', '2020-01-01');
  await page.fill('#inventory-filter-to', '2020-12-31');
  await page.click('#inventory-filter-apply');
  await page
    .locator('#table-inventory-logs', {
      hasText: '⚠️ Date range too wide (100,001 stock logs, limit 100,000). Narrow the date range',
    })
    .waitFor();
  await waitToast(page, 'The selected range contains 100,001 stock log entries. The limit is 100,000.');
  assert.equal(await page.innerText('#inventory-summary-holder'), '');

  await page.fill('#inventory-filter-from', '2020-03-02');
  await page.fill('#inventory-filter-to', '2020-03-02');
  await page.click('#inventory-filter-apply');
  await page.locator('#inventory-pagination-controls', { hasText: 'Page 1 of 8' }).waitFor();
  assert.equal(await page.locator('#table-inventory-logs tbody tr').count(), 200);
  assert.match(await page.innerText('#inventory-summary-holder'), /Old Stock: 1440 CTN \+ 0 PCS/);
});
