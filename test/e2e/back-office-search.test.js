// Finding things in the back office as a shop owner types them: an invoice
// by part of its customer's name (the register shows the name beside the
// number) and a product by its second barcode.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  const day = (d) => new Date(Date.UTC(2026, 4, d, 10)).toISOString();
  await putRecords(page, {
    customers: [
      { id: 5, name: 'Corner Shop', outletName: 'Main Bazaar', balance: 0, creditLedger: [] },
      { id: 6, name: 'Hill Traders', outletName: '', balance: 0, creditLedger: [] },
    ],
    products: [{ ...TEA, barcode: '1111', barcodes: ['1111', '2222333'] }],
    sales: [
      { id: 1, date: day(1), customerId: 5, paymentMethod: 'Cash', totalPayable: 100, items: [] },
      { id: 2, date: day(2), customerId: 6, paymentMethod: 'Cash', totalPayable: 200, items: [] },
      { id: 3, date: day(3), customerId: 5, paymentMethod: 'Credit', totalPayable: 300, items: [] },
      { id: 4, date: day(4), customerId: null, paymentMethod: 'Cash', totalPayable: 400, items: [] },
    ],
  });
  await page.evaluate(() => window.refreshAllData(true));
});
after(() => stopHostAndBrowser({ host, browser }));

test("an invoice is found by part of its customer's name", async () => {
  await page.click('.menu-item[data-view="invoices"]');
  const rows = page.locator('#table-invoice-history tbody tr[data-invoice]');
  await rows.first().waitFor();
  await page.fill('#invoice-search-input', 'corner');
  await page.press('#invoice-search-input', 'Enter');
  await page.waitForFunction(() => document.querySelectorAll('#table-invoice-history tr[data-invoice]').length === 2);
  assert.deepEqual(await rows.evaluateAll((trs) => trs.map((tr) => tr.dataset.invoice)), ['3', '1']);
  assert.match(await rows.first().innerText(), /000005 · Corner Shop/);
});

test('a product is found on the products screen by its second barcode', async () => {
  await page.click('.menu-item[data-view="products"]');
  await page.fill('#prod-search-input', '2222333');
  const row = page.locator('#table-products tbody tr', { hasText: 'Tea' });
  await row.waitFor();
  assert.equal(await page.locator('#table-products tbody tr').count(), 1);
  await page.fill('#prod-search-input', '99999');
  await row.waitFor({ state: 'detached' });
});
