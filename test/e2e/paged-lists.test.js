// The customer, product and supplier lists in a real browser: 450 records
// split into pages of 200, newest first (the products drawn as they are
// scrolled to), the pager's Last and First buttons.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';
import { PLAIN_TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const COUNT = 450;
const ids = Array.from({ length: COUNT }, (_, i) => i + 1);

const LISTS = [
  { view: 'customers', table: 'table-customers', pager: 'customers-pagination-controls', name: 'Customer' },
  { view: 'products', table: 'table-products', pager: 'products-pagination-controls', name: 'Product' },
  { view: 'suppliers', table: 'table-suppliers', pager: 'suppliers-pagination-controls', name: 'Supplier' },
];

test('each list shows 200 records a page, newest first, and pages with Last and First', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, {
    customers: ids.map((id) => ({ id, name: `Customer ${id}`, balance: 0, totalTrades: 0, creditLimit: 0 })),
    products: ids.map((id) => ({ ...PLAIN_TEA, id, name: `Product ${id}`, sku: `SKU-${id}` })),
    suppliers: ids.map((id) => ({ id, name: `Supplier ${id}`, balance: 0 })),
  });
  for (const list of LISTS) {
    const rows = page.locator(`#${list.table} tbody tr`);
    const pager = page.locator(`#${list.pager}`);
    await page.click(`#sidebar-menu .menu-item[data-view="${list.view}"]`);
    await pager.filter({ hasText: `Page 1 of 3 | ${COUNT} record(s)` }).waitFor();
    // A long page draws its first rows at once and the rest as the user scrolls down to them.
    for (let drawn = await rows.count(); drawn < 200; drawn = await rows.count()) {
      await rows.last().scrollIntoViewIfNeeded();
      await rows.nth(drawn).waitFor();
    }
    assert.equal(await rows.count(), 200, list.view);
    assert.match(await rows.first().innerText(), new RegExp(`${list.name} ${COUNT}\\b`));

    await pager.locator('button', { hasText: 'Last' }).click();
    await pager.filter({ hasText: 'Page 3 of 3' }).waitFor();
    assert.equal(await rows.count(), 50, list.view);
    assert.match(await rows.first().innerText(), new RegExp(`${list.name} 50\\b`));
    assert.match(await rows.last().innerText(), new RegExp(`${list.name} 1\\b`));
    assert.equal(await pager.locator('button', { hasText: 'Next' }).isDisabled(), true);

    await pager.locator('button', { hasText: 'First' }).click();
    await pager.filter({ hasText: 'Page 1 of 3' }).waitFor();
    assert.match(await rows.first().innerText(), new RegExp(`${list.name} ${COUNT}\\b`));
  }
  await page.context().close();
});
