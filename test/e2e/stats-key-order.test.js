// The dashboard's figures read by key range while invoice numbers follow
// their dates equal those of the date index, and stay right after a restore
// that numbers the invoices out of date order, and across page loads.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, reloadSignedIn } from '../support/app-page.js';
import { ORDERED, SHUFFLED, RANGE, grossOf } from '../support/key-order-shop.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const restore = (page, invoices) =>
  page.evaluate(async (list) => {
    await window.dbTx('sales', 'readwrite', (s) => s.clear());
    await window.dbTx('sales', 'readwrite', (s) => list.forEach((r) => s.put(r)));
  }, invoices);

async function grossShown(page) {
  await page.fill('#dash-date-from', RANGE.from);
  await page.fill('#dash-date-to', RANGE.to);
  await page.click('#dash-apply');
  await page.locator('#view-dashboard:not([aria-busy])').waitFor();
  return Number((await page.innerText('#dash-gross-sales')).replace(/[^\d.-]/g, ''));
}

test('by key range and through the index the dashboard shows the same figures', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await restore(page, ORDERED);
  await page.waitForFunction(() => window.zavKeysFollowDates('sales'));
  await page.click('.menu-item[data-view="dashboard"]');
  assert.equal(await grossShown(page), grossOf(ORDERED));

  await restore(page, SHUFFLED);
  assert.equal(await page.evaluate(() => window.zavKeysFollowDates('sales')), false);
  assert.equal(await grossShown(page), grossOf(SHUFFLED));
  await page.context().close();
});

// The page loaded again and signed in, on the dashboard.
async function reload(page) {
  await reloadSignedIn(page);
  await page.click('.menu-item[data-view="dashboard"]');
}

test('after a page load the figures hold, also for an edit made just before it', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await restore(page, ORDERED);
  await page.waitForFunction(() => window.zavKeysFollowDates('sales'));
  await reload(page);
  await page.waitForFunction(() => window.zavKeysFollowDates('sales'));
  assert.equal(await grossShown(page), grossOf(ORDERED));

  // Dated inside the range, numbered after it: the page goes before its check can end.
  const edited = ORDERED.map((r) => (r.id === 100 ? { ...r, date: '2026-03-05T12:00:00.000Z' } : r));
  await page.evaluate((r) => window.dbTx('sales', 'readwrite', (s) => s.put(r)), edited[99]);
  await reload(page);
  assert.equal(await grossShown(page), grossOf(edited));
  await page.context().close();
});

test('an edit made in another tab of the shop shows in the figures of the first', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await restore(page, ORDERED);
  await page.waitForFunction(() => window.zavKeysFollowDates('sales'));
  await page.click('.menu-item[data-view="dashboard"]');
  assert.equal(await grossShown(page), grossOf(ORDERED));

  const other = await page.context().newPage();
  await other.goto(host.url);
  await other.waitForFunction(() => ['signed-out', 'signed-in'].includes(window.zavBoot?.phase));
  const edited = ORDERED.map((r) => (r.id === 100 ? { ...r, date: '2026-03-05T12:00:00.000Z' } : r));
  await other.evaluate((r) => window.dbTx('sales', 'readwrite', (s) => s.put(r)), edited[99]);
  await other.close();
  // The first tab hears of it and reads through the index from then on.
  await page.waitForFunction(() => !window.zavKeysFollowDates('sales'));
  assert.equal(await grossShown(page), grossOf(edited));
  await page.context().close();
});
