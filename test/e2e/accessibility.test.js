// The screens as axe-core reads them: no serious or critical WCAG 2 AA
// violation on the POS with a cart, the product form and the back office lists;
// each screen has one level-one heading.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords, sellOnPos } from '../support/app-page.js';
import { seriousViolations } from '../support/axe.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const SHOP = { id: 7, name: 'Corner Shop', outletName: 'Main Rd', balance: 250, totalTrades: 900, creditLimit: 1000 };

// How each screen is brought up with something on it, as a user would.
const SCREENS = [
  [
    'POS with a cart',
    async (page) => {
      await page.click('.menu-item[data-view="pos"]');
      await page.fill('#pos-search', TEA.barcode);
      await page.press('#pos-search', 'Enter');
      await page.locator('.cart-item').waitFor();
    },
  ],
  [
    'product form',
    async (page) => {
      await page.click('.menu-item[data-view="products"]');
      await page.click('#btn-add-product');
      await page.locator('#product-form').waitFor();
    },
  ],
  ['products', (page) => page.click('.menu-item[data-view="products"]')],
  ['customers', (page) => page.click('.menu-item[data-view="customers"]')],
  ['invoices', (page) => page.click('.menu-item[data-view="invoices"]')],
  ['dashboard', (page) => page.click('.menu-item[data-view="dashboard"]')],
  ['settings', (page) => page.click('.menu-item[data-view="settings"]')],
];

test('no serious or critical WCAG 2 AA violation on the main screens', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA], customers: [SHOP] });
  await page.evaluate(() => window.renderPOS());
  await sellOnPos(page, TEA, 2, 'Cash');
  const found = {};
  for (const [name, show] of SCREENS) {
    await page.evaluate(() => window.closeModalNow());
    await show(page);
    const violations = await seriousViolations(page);
    if (violations.length) found[name] = violations;
    const h1 = await page.evaluate(() => [...document.querySelectorAll('.view.active h1')].map((h) => h.textContent));
    assert.equal(h1.length, 1, `${name}: one level-one heading, found ${JSON.stringify(h1)}`);
  }
  assert.deepEqual(found, {});
  // The open window is announced by its title.
  await page.click('.menu-item[data-view="products"]');
  await page.click('#btn-add-product');
  await page.getByRole('dialog', { name: 'Add New Product' }).waitFor();
});
