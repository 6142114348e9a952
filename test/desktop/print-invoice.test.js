// An invoice printed from the real window in driver mode: a job in the chosen
// CUPS queue, no dialog, and the raw thermal path reaches its printer as ESC/POS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { CASH_SALE, printStoredSaleScript } from '../support/sales.js';
import { parseJob } from '../support/escpos-job.js';

let cups;
let office;
let thermal;
let desk;
before(async () => {
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  thermal = await cups.addRawQueue('Thermal');
  desk = await startDesktop({ wm: true, env: cups.env });
  await desk.waitFor(
    'return !!(window.zavBoot && window.zavBoot.phase !== "loading" && window.zavBoot.phase !== "idle" && window.printInvoice)',
  );
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
});

const printStored = (printer, mode, paperSize) => `
  ZAVStorage.setPrinter(${JSON.stringify(printer)}${mode === 'raw' ? ' + " [thermal direct]"' : ''});
  localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: ${JSON.stringify(paperSize)} }));
  window.applyPrintSettings();
  ${printStoredSaleScript(CASH_SALE)}`;

test('driver mode: the invoice becomes a job on the chosen printer, with no dialog', async () => {
  const before = await desk.cmd('state');
  await desk.eval(printStored('Office', 'driver', 'A4'));
  const [job] = await office.waitForJobs(1, 60000);
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
  assert.equal((await desk.cmd('state')).toplevels, before.toplevels);
  assert.equal(thermal.jobs.length, 0);
});

test('raw thermal mode: the receipt reaches the thermal printer as one ESC/POS job', async () => {
  await desk.eval(printStored('Thermal', 'raw', 'Thermal-80'));
  const [job] = await thermal.waitForJobs(1, 60000);
  // ESC @, then at least one GS v 0 raster band, then feed and cut.
  assert.ok(parseJob(job).length > 0, 'a GS v 0 raster band after ESC @');
  assert.equal(office.jobs.length, 1, 'nothing more went to the office printer');
});
