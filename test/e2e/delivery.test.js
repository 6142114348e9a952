// Receiving a delivery through the inventory screen of a real browser: three
// lines in one form (picked by name and by a scanned barcode), a supplier
// that did not exist yet, the batches and log entries stored, and the
// goods-received note printed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { allRecords, openAsNewOwner, putRecords } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

const SUGAR = { ...TEA, id: 2, name: 'Sugar', barcode: '7700001', barcodes: ['7700001'], sku: 'SUG', costPrice: 50 };

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA, SUGAR] });
  await page.evaluate(() => {
    // The printed page is read where the print dialog would open.
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
  });
});
after(() => stopHostAndBrowser({ host, browser }));

async function pickProduct(n, typed, name) {
  await page.fill(`#dl-p-${n}`, typed);
  await page.locator(`#dl-pl-${n} .dd-item`, { hasText: name }).first().waitFor();
  await page.press(`#dl-p-${n}`, 'Enter');
  await page.waitForFunction((i) => document.getElementById(`dl-pid-${i}`).value !== '', n);
}

test('a delivery of three lines is received in one form and its note printed', async () => {
  await page.click('.menu-item[data-view="inventory"]');
  await page.click('#btn-receive-delivery');
  await page.locator('#delivery-form').waitFor();
  await page.fill('#dl-supp-search', 'Fresh Farms');
  await page.fill('#dl-invoice', 'FF-1001');

  await pickProduct(1, 'Tea', 'Tea');
  assert.equal(await page.inputValue('#dl-cost-1'), '80', 'the cost price is offered');
  await page.fill('#dl-ctn-1', '2');
  await page.fill('#dl-cost-1', '75');
  await page.fill('#dl-exp-1', '2030-01-31');
  await page.click('#dl-add-line');
  await pickProduct(2, SUGAR.barcode, 'Sugar'); // a scanner types the code and Enter
  await page.fill('#dl-pcs-2', '5');
  await page.click('#dl-add-line');
  await pickProduct(3, 'Tea', 'Tea');
  await page.fill('#dl-pcs-3', '6');
  await page.click('#dl-save');
  await page.locator('#red-warning-modal.show', { hasText: 'NEW SUPPLIER' }).waitFor();
  assert.match(await page.innerText('#red-warning-modal'), /"Fresh Farms" is not in your suppliers yet/);
  await page.click('#rw-proceed');
  await page.waitForFunction(() => window.__printed.length === 1);

  const [tea, sugar] = await allRecords(page, 'products');
  assert.deepEqual([tea.stock, tea.costPrice, sugar.stock], [60 + 24 + 6, 75, 60 + 5]);
  assert.deepEqual(
    tea.batches.map((b) => [b.qty, b.expiry]),
    [
      [24, '2030-01-31'],
      [6, null],
    ],
  );
  const logs = await allRecords(page, 'inventory_logs');
  assert.deepEqual(
    logs.map((l) => [l.product, l.qtyChange, l.cost, l.supplier]),
    [
      ['Tea', 24, 1800, 'Fresh Farms'],
      ['Sugar', 5, 250, 'Fresh Farms'],
      ['Tea', 6, 450, 'Fresh Farms'],
    ],
  );
  assert.deepEqual(
    (await allRecords(page, 'suppliers')).map((s) => s.name),
    ['Fresh Farms'],
  );

  const [note] = await page.evaluate(() => window.__printed);
  for (const part of [
    'GOODS RECEIVED NOTE',
    'Fresh Farms',
    'FF-1001',
    'Tea',
    'Sugar',
    '2 CTN + 0 PCS',
    '1800.00',
    '2500.00',
  ])
    assert.ok(note.includes(part), `the note holds ${part}:\n${note}`);
  // The stock log speaks the type filter's words.
  await page.locator('#table-inventory-logs tbody tr', { hasText: 'Restock / Add' }).first().waitFor();
});
