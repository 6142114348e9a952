// The dashboard and the Z report in a real browser, through the screens:
// the dashboard kept current after a sale on the POS screen and a stock
// change while it is shown, the dead-stock analysis of seeded products with
// its filters, and the Z report shared as a picture (downloaded, WhatsApp
// opened on its text through the host's link route, which a recorder
// stands in for).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { createOwner, generateReportOnScreen, putRecords, sellOnPos, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';
import { recordTabLinks } from '../support/tab-links.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const DAY = 86400000;
const text = (page, id) => page.locator(`#${id}`).innerText();
const amount = async (page, id) => Number((await text(page, id)).replace(/[^\d.-]/g, ''));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mmddyyyy = (d) =>
  `${String(d.getMonth() + 1).padStart(2, '0')}/${String(d.getDate()).padStart(2, '0')}/${d.getFullYear()}`;

async function ownerWithTea(page) {
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await createOwner(page);
  await putRecords(page, { products: [TEA] });
  await page.evaluate(() => window.renderPOS());
}

async function openDashboard(page) {
  await page.click('.menu-item[data-view="dashboard"]');
  await page.locator('#view-dashboard.active').waitFor();
}

const noErrors = (page) =>
  assert.deepEqual(
    page.errors.filter((e) => !e.startsWith('Failed to load resource')),
    [],
  );

describe('dashboard kept current', () => {
  test('a sale made on the POS screen is in the figures on coming back; a change while shown redraws it', async () => {
    const page = await newPage(browser);
    await ownerWithTea(page);
    await openDashboard(page);
    await page.waitForFunction(() => document.getElementById('dash-net-sales').textContent.trim().endsWith('0.00'));
    assert.equal(await amount(page, 'dash-net-sales'), 0);

    await page.click('.menu-item[data-view="pos"]');
    await sellOnPos(page, TEA, 3, 'Cash'); // 300
    // Hidden, the dashboard is only marked stale: it keeps its old figures.
    await sleep(1200);
    assert.equal(await amount(page, 'dash-net-sales'), 0);

    await openDashboard(page);
    await page.waitForFunction(() => document.getElementById('dash-net-sales').textContent.trim().endsWith('300.00'));
    assert.deepEqual(
      {
        gross: await amount(page, 'dash-gross-sales'),
        cash: await amount(page, 'dash-cash-only'),
        inflows: await amount(page, 'dash-cash-drawer'),
        profit: await amount(page, 'dash-today-profit'),
        retail: await amount(page, 'dash-inventory-value'), // 57 pieces: 4 cartons × 1200 + 9 × 100
        low: await text(page, 'dash-low-stock'),
      },
      { gross: 300, cash: 300, inflows: 300, profit: 60, retail: 5700, low: '0' },
    );

    // Shown, the dashboard redraws after a stock change made elsewhere
    // (written from the console only to make the change).
    await page.evaluate(async () => {
      const tea = await window.dbTx('products', 'readonly', (s) => s.get(1));
      await window.dbTx('products', 'readwrite', (s) => s.put({ ...tea, stock: 3 }));
    });
    await page.waitForFunction(() => document.getElementById('dash-low-stock').textContent.trim() === '1');
    assert.equal(await amount(page, 'dash-inventory-value'), 300);
    assert.match(await page.locator('#table-dash-lowstock tbody').innerText(), /Tea\s+0 CTN \+ 3 PCS/);
    assert.equal(await amount(page, 'dash-net-sales'), 300, 'the sales figures stay');
    noErrors(page);
    await page.context().close();
  });
});

describe('dead stock', () => {
  test('cards, filter counts, rows and footer of seeded products; a filter shows its rows only', async () => {
    const page = await newPage(browser);
    await page.goto(host.url);
    await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
    await createOwner(page);
    const now = Date.now();
    const ago = (days) => new Date(now - days * DAY).toISOString();
    const old = ago(400);
    const product = (id, name, stock, fields = {}) => ({
      id,
      name,
      category: 'Pantry',
      piecesPerCarton: 10,
      costPrice: 2.5,
      basePricePiece: 4,
      desiredPricePiece: 4,
      desiredPriceCarton: 40,
      minStock: 0,
      stock,
      batches: [],
      createdAt: old,
      ...fields,
    });
    const branch = await page.evaluate(() => window.currentBranch);
    const sale = (id, days) => ({
      date: ago(days),
      branch,
      items: [{ product: { id, name: `P${id}` }, ctn: 0, pcs: 1, price: 4 }],
      totalPayable: 4,
      profit: 1.5,
      paymentMethod: 'Cash',
      status: 'Paid',
    });
    await putRecords(page, {
      products: [
        product(1, 'Rice', 25), // sold 25 days ago
        product(2, 'Lentils', 12, { brand: 'Gold' }), // sold 45 days ago
        product(3, 'Flour', 8), // sold 100 days ago
        product(4, 'Sugar', 30), // never sold, first stocked 70 days ago (created earlier)
        product(5, 'Salt', 4, { createdAt: ago(120) }), // never sold, created 120 days ago
        product(6, 'Oil', 9), // sold 5 days ago: not dead
        product(7, 'Ghee', 0), // no stock: not listed
      ],
      sales: [sale(1, 25), sale(2, 45), sale(3, 100), sale(6, 5), sale(7, 300)],
      inventory_logs: [{ type: 'ADJUST_ADD', product: 'Sugar', date: ago(70), qtyChange: 30, cost: 75 }],
    });
    await openDashboard(page);
    await page.waitForFunction(() => document.getElementById('ds-count').textContent.trim() === '5');
    assert.deepEqual(
      {
        units: await text(page, 'ds-units'),
        value: await amount(page, 'ds-value'),
        oldest: await text(page, 'ds-oldest'),
      },
      { units: '79', value: 197.5, oldest: '120 days' }, // 25+12+8+30+4 pieces × 2.5
    );
    const counts = {};
    for (const b of await page.locator('[data-ds-filter]').all()) {
      counts[await b.getAttribute('data-ds-filter')] = await b.locator('.ds-n').innerText();
    }
    assert.deepEqual(counts, { ALL: '5', '20-30': '1', '31-60': '1', '61-90': '0', '90+': '1', NEVER: '2' });

    const rows = async () =>
      (await page.locator('#table-dead-stock tbody tr').allInnerTexts()).map((r) =>
        r.split('\t').map((c) => c.replace(/\s+/g, ' ').trim()),
      );
    const day = (days) => mmddyyyy(new Date(now - days * DAY));
    assert.deepEqual(await rows(), [
      ['1', 'Salt', 'Pantry', '0 CTN + 4 PCS 4 Pcs', '10.00', 'Never Sold', '120', 'Never · 90+ Days ⚠️'],
      ['2', 'Flour', 'Pantry', '0 CTN + 8 PCS 8 Pcs', '20.00', day(100), '100', '90+ Days'],
      ['3', 'Sugar', 'Pantry', '3 CTN + 0 PCS 30 Pcs', '75.00', 'Never Sold', '70', 'Never · 61–90 Days'],
      ['4', 'Lentils (Gold)', 'Pantry', '1 CTN + 2 PCS 12 Pcs', '30.00', day(45), '45', '31–60 Days'],
      ['5', 'Rice', 'Pantry', '2 CTN + 5 PCS 25 Pcs', '62.50', day(25), '25', '20–30 Days'],
    ]);
    assert.equal(
      await text(page, 'ds-footer'),
      'Dead Stock Summary: 5 product(s) holding 79 pieces worth 197.50 in cost value. Oldest item inactive for ' +
        '120 days. Consider discounts, returns to supplier, or clearance to free up capital.',
    );

    await page.click('[data-ds-filter="NEVER"]');
    assert.deepEqual(
      (await rows()).map((r) => [r[1], r[7]]),
      [
        ['Salt', 'Never · 90+ Days ⚠️'],
        ['Sugar', 'Never · 61–90 Days'],
      ],
    );
    assert.deepEqual(
      await page.locator('[data-ds-filter].active').evaluateAll((bs) => bs.map((b) => b.dataset.dsFilter)),
      ['NEVER'],
    );
    await page.click('[data-ds-filter="61-90"]');
    assert.match((await rows())[0].join(' '), /No dead stock found!/);
    await page.click('[data-ds-filter="ALL"]');
    assert.equal((await rows()).length, 5);
    noErrors(page);
    await page.context().close();
  });
});

describe('Z report shared as a picture', () => {
  test('without a share sheet: the PNG is downloaded and WhatsApp opens on the report text', async () => {
    const page = await newPage(browser);
    const context = page.context();
    // WhatsApp opens in a new tab of the browser; its request is answered here.
    const links = await recordTabLinks(context);
    await ownerWithTea(page);
    await sellOnPos(page, TEA, 3, 'Cash'); // 300
    await sellOnPos(page, TEA, 2, 'Digital'); // 200
    assert.equal(await page.evaluate(() => typeof navigator.canShare), 'undefined', 'no share sheet here');

    await page.click('.menu-item[data-view="reports"]');
    // Sharing before a report is generated is refused.
    await page.evaluate(() => window.shareZReportWhatsApp());
    await waitToast(page, 'Z Report not generated. Please generate it first.');

    await generateReportOnScreen(page, 'zreport');
    const card = page.locator('#zreport-printable');
    assert.equal(await card.locator('.zr-title').isVisible(), true);
    const from = await page.inputValue('#report-date-from');
    const to = await page.inputValue('#report-date-to');

    const download = page.waitForEvent('download');
    await card.locator('[data-zr="share"]').click();
    const file = await download;
    assert.equal(file.suggestedFilename(), `Z_Report_${from}_to_${to}.png`);
    const png = readFileSync(await file.path());
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    // 850 pixels wide at scale 2; as tall as the card.
    assert.equal(png.readUInt32BE(16), 1700);
    assert.ok(png.readUInt32BE(20) > 600, `height ${png.readUInt32BE(20)}`);

    const [link] = await links.wait(1);
    const url = new URL(link);
    assert.equal(url.origin + url.pathname, 'https://wa.me/');
    const day = (iso) => iso.slice(5, 7) + '/' + iso.slice(8, 10) + '/' + iso.slice(0, 4);
    const { title, branch } = await page.evaluate(() => ({
      title: window.currentBusinessTitle,
      branch: window.currentBranch,
    }));
    const [body, generated] = url.searchParams.get('text').split('\nGenerated: ');
    assert.equal(
      body,
      `📊 Z REPORT - ${title}\nPeriod: ${day(from)} to ${day(to)}\nBranch: ${branch}\n` +
        '💰 Net Sales: 500.00\n📈 Total Profit: 100.00\n💳 Credit Collected: 0.00\n💵 Cash + Digital: 500.00',
    );
    assert.ok(generated, 'the time it was generated');
    await page.waitForFunction(() => !document.querySelector('.zr-stage'));
    await waitToast(page, 'Z Report image downloaded. Please attach it manually in WhatsApp.');
    assert.equal((await links.wait(1)).length, 1, 'nothing else went out');
    noErrors(page);
    await context.close();
  });
});
