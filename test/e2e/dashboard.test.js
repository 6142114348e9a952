// The dashboard and the Z report in a real browser against browser mode:
// two sales made on the POS screen and a cash return, then today's figures
// on the dashboard, and the Z report of the day printed to a raw receipt
// queue of a private CUPS daemon with the same numbers.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startPrintingHostAndBrowser, stopPrintingHostAndBrowser } from '../support/browser.js';
import { allRecords, createOwner, generateReportOnScreen, sellOnPos } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';
import { parseJob } from '../support/escpos-job.js';

let cups;
let sink;
let host;
let browser;
before(async () => {
  ({ cups, sink, host, browser } = await startPrintingHostAndBrowser());
});
after(() => stopPrintingHostAndBrowser({ cups, host, browser }));

// 100 a piece, no discounts: a sale's total is its pieces × 100.

const sell = (page, pieces, method) => sellOnPos(page, TEA, pieces, method);

const text = (page, id) => page.locator(`#${id}`).innerText();
const amount = async (page, id) => Number((await text(page, id)).replace(/[^\d.-]/g, ''));

describe('dashboard and Z report', () => {
  test('today after two sales and a return; the Z report prints with the same numbers', async () => {
    const page = await newPage(browser);
    await page.goto(host.url);
    await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
    await createOwner(page);
    await page.evaluate(async (tea) => {
      await window.dbTx('products', 'readwrite', (s) => s.put(tea));
      await window.renderPOS();
    }, TEA);

    await sell(page, 3, 'Cash'); // 300
    await sell(page, 2, 'Digital'); // 200
    const sales = await allRecords(page, 'sales');
    assert.deepEqual(
      sales.map((s) => [s.paymentMethod, s.totalPayable]),
      [
        ['Cash', 300],
        ['Digital', 200],
      ],
    );
    // The return, seeded as its commit stores it: one piece refunded in cash.
    await page.evaluate(async (sale) => {
      await window.dbTx('credit_notes', 'readwrite', (s) =>
        s.add({
          date: new Date().toISOString(),
          branch: sale.branch,
          customerId: null,
          type: 'FROM_INVOICE',
          originalInvoiceId: sale.id,
          totalPayable: 100,
          profit: 20,
          taxAmount: 0,
          settlement: 'Cash',
          createdBy: 'owner',
        }),
      );
      window.invalidateCache();
    }, sales[0]);

    await page.click('.menu-item[data-view="dashboard"]');
    await page.locator('#view-dashboard.active').waitFor();
    await page.waitForFunction(() => document.getElementById('dash-net-sales').textContent.trim().endsWith('400.00'));
    const dash = {};
    for (const id of [
      'dash-gross-sales',
      'dash-cn-total',
      'dash-net-sales',
      'dash-cash-drawer',
      'dash-cash-only',
      'dash-digital-received',
      'dash-today-profit',
    ]) {
      dash[id] = await amount(page, id);
    }
    assert.deepEqual(dash, {
      'dash-gross-sales': 500,
      'dash-cn-total': -100,
      'dash-net-sales': 400,
      'dash-cash-drawer': 400, // 300 - 100 + 200
      'dash-cash-only': 200,
      'dash-digital-received': 200,
      'dash-today-profit': 80, // 5 pieces × 20 - 20
    });
    assert.equal(await text(page, 'dash-cn-count'), '1');
    // Today's candle holds both sales.
    await page.locator('#chart-sales .dash-chart-bar').last().click();
    assert.match(
      await page.locator('#chart-sales .dash-chart-caption').innerText(),
      /→ Sales: .*500\.00 \| Invoices: 2/,
    );

    // The Z report of the same day, on a receipt printer.
    await page.evaluate(() => {
      window.ZAVStorage.setPrinter('receipt [thermal direct]');
      localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: 'Thermal-80' }));
      window.applyPrintSettings();
    });
    await page.click('.menu-item[data-view="reports"]');
    await generateReportOnScreen(page, 'zreport');
    const card = page.locator('#zreport-printable');
    const line = async (label) =>
      Number(
        (await card.locator('.zr-line', { hasText: label }).first().locator('strong').innerText()).replace(
          /[^\d.-]/g,
          '',
        ),
      );
    assert.deepEqual(
      {
        gross: await line('Gross Sales:'),
        net: await line('Net Sales:'),
        profit: await line('Total Profit:'),
        cash: await line('Total Cash:'),
        digital: await line('Total Digital:'),
        inflows: Number((await card.locator('.zr-inflow-total').innerText()).replace(/[^\d.-]/g, '')),
      },
      {
        gross: dash['dash-gross-sales'],
        net: dash['dash-net-sales'],
        profit: dash['dash-today-profit'],
        cash: dash['dash-cash-only'],
        digital: dash['dash-digital-received'],
        inflows: dash['dash-cash-drawer'],
      },
    );
    assert.match(await card.locator('.zr-line', { hasText: 'Credit Notes:' }).innerText(), /-\s*100\.00 \(1 CNs\)/);

    const jobs = sink.jobs.length;
    await card.locator('[data-zr="print"]').click();
    await sink.waitForJobs(jobs + 1);
    const bands = parseJob(sink.jobs[jobs]);
    assert.ok(bands.reduce((n, b) => n + b.lines, 0) > 300, 'a raster as tall as the report');
    assert.deepEqual(
      page.errors.filter((e) => !e.startsWith('Failed to load resource')),
      [],
    );
    await page.context().close();
  });
});
