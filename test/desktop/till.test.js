// The till in the real window with real keys: a keyboard-wedge scan lands in
// the cart wherever the focus is, and F9 completes the cash sale and prints.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { TEA } from '../support/catalog.js';

let cups;
let office;
let desk;
before(async () => {
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  cups.setDefault('Office');
  desk = await startDesktop({ env: cups.env });
  await createOwnerInWindow(desk);
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  await desk.waitFor('return window.productsList.some((p) => p.id === 1)');
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
});

test('a scanned barcode adds its product while a button has the focus', async () => {
  await desk.waitFor('return document.activeElement?.id === "pos-search"');
  await desk.eval(`document.getElementById('btn-complete-sale').focus();`);
  desk.type(TEA.barcode);
  desk.key('Return');
  await desk.waitFor('return window.cart.length === 1');
  assert.deepEqual(await desk.eval('return cart.map((l) => [l.product.name, l.ctn, l.pcs])'), [['Tea', 0, 1]]);
  assert.equal(await desk.eval('return document.querySelectorAll("#red-warning-modal.show").length'), 0);
});

test('F9 completes the cash sale and prints it', async () => {
  await desk.waitFor('return document.activeElement?.id === "pos-search"');
  desk.type(TEA.barcode);
  desk.key('Return');
  await desk.waitFor('return window.cart.length === 1 && window.cart[0].pcs === 2');
  desk.key('F9');
  await desk.waitFor('return window.cart.length === 0');
  const [sale] = await desk.eval(`return await dbTx('sales', 'readonly', (s) => s.getAll());`);
  assert.deepEqual([sale.paymentMethod, sale.totalPayable], ['Cash', 200]);
  const [job] = await office.waitForJobs(1, 60000);
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
});
