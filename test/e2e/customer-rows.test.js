// The customer directory on a long list: fifty rows at once, the rest as the
// user scrolls, the same rows in the same order a plain filter gives; a
// global search jump to a customer far down the matches still finds its row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';

let host;
let browser;
let page;
const CUSTOMERS = Array.from({ length: 160 }, (_, i) => ({
  id: i + 1,
  name: `Buyer ${i + 1}`,
  outletName: `Outlet ${i + 1}`,
  phone: `0300${String(i + 1).padStart(7, '0')}`,
  balance: 0,
  creditLimit: 0,
  totalTrades: 0,
  creditLedger: [],
  creditAdjustments: [],
}));
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { customers: CUSTOMERS });
});
after(() => stopHostAndBrowser({ host, browser }));

const rows = () => page.locator('#table-customers tbody tr[data-customer-id]');
const shownIds = () => rows().evaluateAll((trs) => trs.map((tr) => Number(tr.dataset.customerId)));
const plain = (text) =>
  CUSTOMERS.filter((c) => c.name.toLowerCase().includes(text.toLowerCase()))
    .map((c) => c.id)
    .sort((a, b) => b - a);

test('the directory draws fifty rows, the rest on scroll, as a plain filter orders them', async () => {
  await page.click('#sidebar-menu .menu-item[data-view="customers"]');
  // [typed, rows drawn at once]: past the window, at it, under it, none.
  for (const [typed, first] of [
    ['', 50],
    ['BUYER 1', 50],
    ['buyer 12', 11],
    ['nobody', 0],
  ]) {
    await page.fill('#cust-search-input', typed);
    await page.press('#cust-search-input', 'Enter');
    const want = plain(typed);
    await page
      .locator('#customers-pagination-controls')
      .filter({ hasText: `${want.length} record(s)` })
      .waitFor();
    if (!want.length) {
      await page.locator('#table-customers', { hasText: 'No customers found' }).waitFor();
      continue;
    }
    assert.deepEqual(await shownIds(), want.slice(0, first), typed);
    // Each scroll to the last row drawn brings the next fifty.
    while ((await page.locator('#table-customers tbody').getAttribute('data-rows-shown')) !== 'all') {
      const drawn = await rows().count();
      await rows().last().scrollIntoViewIfNeeded();
      await page.waitForFunction(
        (n) => document.querySelectorAll('#table-customers tbody tr[data-customer-id]').length > n,
        drawn,
      );
    }
    assert.deepEqual(await shownIds(), want, typed);
    await page.evaluate(() => window.scrollTo(0, 0));
  }
});

test('a search jump to a customer below the first fifty matches flashes its row', async () => {
  await page.keyboard.press('Control+k');
  // Buyer 1 is the last of the matches of its name, newest first.
  await page.keyboard.type('03000000001');
  await page.locator('#gs-results .gs-item', { hasText: 'Buyer 1' }).first().click();
  await page.locator('#view-customers.active').waitFor();
  await page.locator('#table-customers tr[data-customer-id="1"].gs-flash').waitFor();
});
