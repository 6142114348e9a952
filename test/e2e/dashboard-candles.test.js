// The dashboard's trend candles in a real browser: the days before today
// are kept between loads and patched by each write, so what the screen
// shows after a sale on the POS screen, after an old invoice is edited
// there and after another is reversed from the register equals what a
// fresh page load shows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords, reloadSignedIn, saleSettled, sellOnPos, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const DAY = 86400000;

// What the dashboard shows once drawn: the figures and every bar's tooltip of the three charts.
async function shown(page) {
  await page.click('.menu-item[data-view="dashboard"]');
  await page.locator('#view-dashboard.active:not([aria-busy]) #chart-sales .dash-chart-bar').first().waitFor();
  const text = (id) => page.locator(`#${id}`).innerText();
  const bars = (id) => page.$$eval(`#${id} .dash-chart-bar`, (list) => list.map((b) => b.title));
  return {
    net: await text('dash-net-sales'),
    profit: await text('dash-today-profit'),
    reversed: await text('dash-rev-total'),
    sales: await bars('chart-sales'),
    profits: await bars('chart-profit'),
    credit: await bars('chart-credit'),
  };
}

// The page loaded again and signed in.
async function reloaded(page) {
  await reloadSignedIn(page);
  return shown(page);
}

test('the candles after a sale, an edit of an old invoice and a reversal equal those of a fresh load', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  const branch = await page.evaluate(() => window.currentBranch);
  const old = (id, days, cartons, method) => ({
    id,
    date: new Date(Date.now() - days * DAY).toISOString(),
    branch,
    items: [{ product: TEA, ctn: cartons, pcs: 0 }],
    totalPayable: 1200 * cartons,
    profit: 240 * cartons,
    creditAdded: method === 'Credit' ? 1200 * cartons : 0,
    paymentMethod: method,
    status: method === 'Credit' ? 'Unpaid / Partial' : 'Paid',
    isReversed: false,
    sidePayments: [],
    user: 'owner',
  });
  await putRecords(page, {
    products: [TEA],
    sales: [old(1, 2, 1, 'Cash'), old(2, 2, 2, 'Cash'), old(3, 4, 1, 'Credit')],
  });
  await page.evaluate(() => window.refreshAllData());
  const first = await shown(page);
  assert.match(first.sales.at(-3), /\b3600\.00$/, 'two days ago: both cash sales');
  assert.match(first.credit.at(-5), /\b1200\.00$/, 'four days ago: the credit sale');

  await page.click('.menu-item[data-view="pos"]');
  await sellOnPos(page, TEA, 3, 'Cash'); // 300
  const sold = await shown(page);
  assert.match(sold.sales.at(-1), /\b300\.00$/, 'today: the sale');
  assert.deepEqual(await reloaded(page), sold);

  // Invoice 1 edited on the POS screen: six pieces more.
  await page.click('.menu-item[data-view="invoices"]');
  await page.click('#table-invoice-history tr[data-invoice="1"] [data-inv-act="edit"]');
  const line = page.locator('.cart-item', { hasText: TEA.name }).locator('.ci-pcs');
  await line.fill('6');
  await line.press('Enter');
  await page.click('#btn-complete-sale');
  await saleSettled(page);
  const edited = await shown(page);
  assert.notDeepEqual(edited.sales.slice(0, -1), sold.sales.slice(0, -1), 'a past candle moved');
  assert.deepEqual(await reloaded(page), edited);

  await page.click('.menu-item[data-view="invoices"]');
  const row = page.locator('#table-invoice-history tr[data-invoice="2"]');
  await row.locator('[data-inv-act="more"]').click();
  await row.locator('.inv-menu button', { hasText: 'Reverse' }).click();
  await page.click('#rw-proceed');
  await waitToast(page, 'Invoice ZAV-2 successfully reversed!');
  const reversed = await shown(page);
  assert.notEqual(reversed.reversed, edited.reversed, 'the reversal counts today');
  assert.deepEqual(await reloaded(page), reversed);
  await page.context().close();
});
