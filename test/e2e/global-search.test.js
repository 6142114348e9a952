// The sidebar's global search in a real browser against browser mode:
// Ctrl+K, an invoice found by its number and opened in the register, a
// record whose name is markup shown as text, the chips and Escape.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';
import { CASH_SALE } from '../support/sales.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
let page;
const MARKUP_NAME = '<img src=x onerror="window.__hit=1">';
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  // Invoices 5, 50 and 51: typing "5" must offer ZAV-5 itself, never the list the register would walk.
  await putRecords(page, {
    sales: [5, 50, 51].map((id, i) => ({ ...CASH_SALE, id, date: `2026-03-0${i + 1}T10:00:00.000Z` })),
    customers: [
      { id: 3, name: MARKUP_NAME, phone: '0300 1234567', balance: 0, creditLedger: [], creditAdjustments: [] },
    ],
    products: [TEA],
  });
});
after(() => stopHostAndBrowser({ host, browser }));

const items = () => page.locator('#gs-results .gs-item');
const groupTitles = () => page.locator('#gs-results .gs-group-title').allTextContents();

describe('global search from the sidebar', () => {
  test('Ctrl+K, the number of an invoice and Enter open that invoice in the register', async () => {
    await page.click('#content'); // the focus is somewhere on the page, not in the box
    await page.keyboard.press('Control+k');
    await page.locator('#global-search-panel:not([hidden])').waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'global-search-input');
    await page.keyboard.type('5');
    await items().first().filter({ hasText: 'ZAV-5' }).waitFor();
    const titles = await page.locator('#gs-results .gs-title').allInnerTexts();
    assert.ok(!titles.some((t) => /ZAV-5\d/.test(t)), 'the exact number only, not ZAV-50 or ZAV-51');
    await page.keyboard.press('Enter');
    await page.locator('#view-invoices.active').waitFor();
    await page.locator('#global-search-panel').waitFor({ state: 'hidden' });
    assert.equal(await page.inputValue('#invoice-search-input'), 'ZAV-5');
    const rows = page.locator('#table-invoice-history tbody tr[data-invoice]');
    await rows.first().waitFor();
    assert.deepEqual(await rows.evaluateAll((trs) => trs.map((tr) => tr.dataset.invoice)), ['5']);
  });

  test('a record named as markup is shown as text with its match marked', async () => {
    await page.keyboard.press('Control+k');
    await page.fill('#global-search-input', 'img src');
    const hit = items().filter({ hasText: MARKUP_NAME });
    await hit.first().waitFor();
    assert.equal(await page.locator('#gs-results img').count(), 0, 'no element made of the name');
    assert.deepEqual(await hit.first().locator('.gs-title mark').allInnerTexts(), ['img', 'src']);
    assert.deepEqual(await groupTitles(), ['Customers']);
    // Found by its phone, the name carries no mark at all and must still be text.
    await page.fill('#global-search-input', '0300');
    await hit.first().locator('.gs-sub mark', { hasText: '0300' }).waitFor();
    assert.equal(await hit.first().locator('.gs-title').textContent(), MARKUP_NAME);
    assert.equal(await page.locator('#gs-results img').count(), 0);
    assert.equal(await page.evaluate(() => window.__hit), undefined);
  });

  test('a customer opens the directory on that customer; a setting opens its field', async () => {
    await page.fill('#global-search-input', '0300');
    await items().filter({ hasText: MARKUP_NAME }).first().click();
    await page.locator('#view-customers.active').waitFor();
    assert.equal(await page.inputValue('#cust-search-input'), MARKUP_NAME);
    await page.locator('#table-customers tr[data-customer-id="3"].gs-flash').waitFor();
    assert.equal(await page.locator('#table-customers tbody tr[data-customer-id]').count(), 1);

    await page.keyboard.press('Control+k');
    await page.keyboard.type('currency');
    await items().filter({ hasText: 'Currency symbol' }).first().waitFor();
    await page.keyboard.press('Enter');
    await page.locator('#view-settings.active').waitFor();
    await page.waitForFunction(() => document.activeElement?.id === 'setting-currency-symbol');
  });

  test('the empty box offers the recent searches that led somewhere, then pages and actions', async () => {
    await page.keyboard.press('Control+k');
    await page.fill('#global-search-input', '');
    await page.locator('#gs-results .gs-group-title', { hasText: 'Recent searches' }).waitFor();
    const recent = page.locator('#gs-results .gs-group').first().locator('.gs-title');
    assert.deepEqual(await recent.allTextContents(), ['currency', '0300']); // "5" was too short to keep
    assert.deepEqual((await groupTitles()).slice(1), ['Pages', 'Actions']);
    await page.press('#global-search-input', 'Escape');
  });

  test('chips narrow the groups; no match says so; Escape closes', async () => {
    await page.keyboard.press('Control+k');
    await page.fill('#global-search-input', 'tea');
    await items().filter({ hasText: 'Tea' }).first().waitFor();
    await page.click('#gs-chips [data-gs-chip="contacts"]');
    await page.locator('#gs-results', { hasText: 'No results for “tea”.' }).waitFor();
    await page.click('#gs-chips [data-gs-chip="items"]');
    assert.deepEqual(await groupTitles(), ['Products']);
    await page.press('#global-search-input', 'Escape');
    await page.locator('#global-search-panel').waitFor({ state: 'hidden' });
  });
});
