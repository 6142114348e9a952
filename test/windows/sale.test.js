// The sale road on the Windows build: zav-pos.exe --serve under wine, driven
// by Chromium through the screens (sign-up, a sale on the POS, its commit)
// with the receipt printed raw through wine's spooler to a private CUPS
// queue.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, newPage } from '../support/browser.js';
import { startCups } from '../support/cups.js';
import { allRecords, openAsNewOwner, sellOnPos } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';
import { parseJob } from '../support/escpos-job.js';
import { startWine } from '../support/wine.js';

let cups;
let sink;
let wine;
let host;
let browser;
before(async () => {
  cups = await startCups();
  sink = await cups.addRawQueue('receipt');
  wine = await startWine(cups.env);
  host = await wine.serve();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.stop();
  await wine?.stop();
  await cups?.stop();
});

test('signed up, a cash sale is committed and its receipt reaches the printer', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await page.evaluate(async (tea) => {
    window.ZAVStorage.setPrinter('receipt [thermal direct]');
    localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: 'Thermal-80' }));
    window.applyPrintSettings();
    await window.dbTx('products', 'readwrite', (s) => s.put(tea));
    await window.renderPOS();
  }, TEA);

  await sellOnPos(page, TEA, 3, 'Cash'); // 100 a piece
  const sales = await allRecords(page, 'sales');
  assert.deepEqual(
    sales.map((s) => [s.paymentMethod, s.totalPayable]),
    [['Cash', 300]],
  );
  const [job] = await sink.waitForJobs(1, 60000);
  const bands = parseJob(job);
  assert.ok(bands.reduce((n, b) => n + b.lines, 0) > 100, 'a raster as tall as a receipt');
  assert.deepEqual(
    page.errors.filter((e) => !e.startsWith('Failed to load resource')),
    [],
  );
});
