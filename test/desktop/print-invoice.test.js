// An invoice printed from the real window in driver mode: a job in the chosen
// CUPS queue, no dialog, and the raw thermal path reaches its printer as ESC/POS.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';

let cups;
let office;
let thermal;
let desk;
before(async () => {
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  thermal = await cups.addRawQueue('Thermal');
  desk = await startDesktop({ wm: true, env: cups.env });
  await desk.waitFor('return !!(window.zavBoot && window.zavBoot.phase !== "loading" && window.zavBoot.phase !== "idle" && window.printInvoice)');
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
});

const PRODUCT = {
  id: 7, name: 'Mango Juice 250ml', piecesPerCarton: 12, basePricePiece: 10, desiredPriceCarton: 108,
  desiredPricePiece: 9, costPrice: 6,
};
const SALE = {
  date: '2026-03-02T10:00:00.000Z', customerId: null, paymentMethod: 'Cash', priceMode: 'NORMAL',
  items: [{ product: PRODUCT, ctn: 1, pcs: 3 }],
  subtotal: 138, ltoDiscount: 0, ctnOffDiscount: 0, cashDiscount: 0, wholesaleDiscount: 0, wholesalePct: 0,
  specialDiscount: 0, taxMode: 'disabled', taxRate: 0, taxAmount: 0, totalPayable: 138, status: 'Paid',
  saleType: 'Sale at Store',
};

const printStored = (printer, mode, paperSize) => `
  ZAVStorage.setPrinter(${JSON.stringify(printer)}${mode === 'raw' ? ' + " [thermal direct]"' : ''});
  window.savePrintSettings({ paperSize: ${JSON.stringify(paperSize)} });
  const key = await dbTx('sales', 'readwrite', (s) => s.add(${JSON.stringify(SALE)}));
  const stored = await dbTx('sales', 'readonly', (s) => s.get(key));
  await printInvoice(stored, key);
  return key;`;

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
  assert.deepEqual([...job.subarray(0, 2)], [27, 64], 'starts with ESC @');
  assert.deepEqual([...job.subarray(2, 4)], [29, 118], 'then a GS v 0 raster band');
  assert.equal(office.jobs.length, 1, 'nothing more went to the office printer');
});
