// A shop five hours ahead of UTC, at 02:30 on its own day (21:30 UTC the day
// before): a cash sale, a credit sale with a cash part and a payment in the
// customer directory are today's, on the dashboard and in the Z report.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  allRecords,
  createOwner,
  generateReportOnScreen,
  getRecord,
  putRecords,
  saleSettled,
  sellOnPos,
  waitToast,
} from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

const NOW = new Date('2027-01-02T21:30:00.000Z');
const TODAY = '2027-01-03'; // in Karachi
const ALI = {
  id: 1,
  name: 'Ali & Sons',
  balance: 0,
  totalTrades: 0,
  creditLimit: 0,
  creditLedger: [],
  creditAdjustments: [],
};

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const menu = (page, view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);
const amountOf = (text) => Number(text.replace(/[^\d.-]/g, ''));

describe('one shop day in Asia/Karachi', () => {
  test("the night's sales and payment are today's on the dashboard and in the Z report", async () => {
    const page = await newPage(browser, { timezoneId: 'Asia/Karachi' });
    await page.clock.setFixedTime(NOW);
    await page.goto(host.url);
    await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
    await createOwner(page);
    await putRecords(page, { products: [TEA], customers: [ALI] });
    await page.evaluate(() => window.renderPOS());

    // 100 a piece: a cash sale of 300, and 500 on credit with 200 paid at the till.
    await sellOnPos(page, TEA, 3, 'Cash');
    await page.fill('#pos-customer-search', 'Ali');
    await page.locator('#pos-customer-list .dd-item', { hasText: 'Ali & Sons' }).first().waitFor();
    await page.press('#pos-customer-search', 'ArrowDown');
    await page.press('#pos-customer-search', 'Enter');
    await page.fill('#pos-search', TEA.barcode);
    await page.press('#pos-search', 'Enter');
    const pcs = page.locator('.cart-item', { hasText: TEA.name }).locator('.ci-pcs');
    await pcs.fill('5');
    await pcs.press('Enter');
    await page.selectOption('#pos-payment-method', 'Credit');
    await page.fill('#pos-tendered-amount', '200');
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const sales = await allRecords(page, 'sales');
    assert.deepEqual(
      sales.map((s) => [s.date, s.paymentMethod, s.totalPayable, s.tenderedAmount, s.creditAdded]),
      [
        [NOW.toISOString(), 'Cash', 300, 300, 0],
        [NOW.toISOString(), 'Credit', 500, 200, 300],
      ],
      'stored times stay UTC',
    );

    // 120 of the 300 paid in the directory, dated today by default.
    await menu(page, 'customers');
    const row = page.locator('#table-customers tbody tr', { hasText: 'Ali & Sons' });
    await row.locator('.cust-bal-owed', { hasText: '300.00' }).waitFor();
    await row.locator('[data-cust-menu]').click();
    await row.locator('.menu-list button', { hasText: 'Edit Credit / Limit' }).click();
    await page.locator('#customer-credit-form').waitFor();
    assert.equal(await page.inputValue('#cc-date'), TODAY);
    await page.fill('#cc-new', '180');
    await page.click('#cc-save');
    await waitToast(page, 'Customer updated');
    assert.equal((await getRecord(page, 'customers', 1)).balance, 180);

    // Worked by hand: gross 300 + 500; cash 300 sales + 200 at the till + 120 on account.
    await menu(page, 'dashboard');
    await page.locator('#view-dashboard.active').waitFor();
    assert.deepEqual(
      [await page.inputValue('#dash-date-from'), await page.inputValue('#dash-date-to')],
      [TODAY, TODAY],
    );
    await page.locator('#dash-gross-sales', { hasText: '800.00' }).waitFor();
    const dash = {};
    for (const id of [
      'dash-gross-sales',
      'dash-cash-only',
      'dash-cash-from-sales',
      'dash-cash-pos-credit',
      'dash-cash-dir-credit',
    ])
      dash[id] = amountOf(await page.locator(`#${id}`).innerText());
    assert.deepEqual(dash, {
      'dash-gross-sales': 800,
      'dash-cash-only': 620,
      'dash-cash-from-sales': 300,
      'dash-cash-pos-credit': 200,
      'dash-cash-dir-credit': 120,
    });

    // Each figure says what it is; the net credit and today's profit candle agree with the Z report.
    const credit = page.locator('.dash-sub', { hasText: 'Net Credit:' });
    assert.match(await credit.innerText(), /CN Reversal: -\S* ?0\.00 · Coll: \S* ?120\.00 · Net Credit: \S* ?180\.00/);
    const profit = amountOf(await page.locator('#dash-today-profit').innerText());
    await page.locator('#chart-profit .dash-chart-bar').last().click();
    const caption = await page.locator('#chart-profit .dash-chart-caption').innerText();
    assert.equal(amountOf(/→ Profit: ([^|]*)/.exec(caption)[1]), profit);

    await menu(page, 'reports');
    assert.equal(await page.inputValue('#report-date-from'), TODAY);
    await generateReportOnScreen(page, 'zreport');
    const card = page.locator('#zreport-printable');
    const line = async (label) =>
      amountOf(await card.locator('.zr-line', { hasText: label }).first().locator('strong').innerText());
    assert.deepEqual(
      {
        gross: await line('Gross Sales:'),
        cash: await line('Total Cash:'),
        net: await line('Net Credit'),
        profit: await line('Total Profit:'),
      },
      { gross: 800, cash: 620, net: 180, profit },
    );
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
