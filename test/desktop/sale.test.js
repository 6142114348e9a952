// A cashier's day in the real window: the first account, a cash sale by
// cartons and pieces saved to WebKit's IndexedDB and printed, a parked draft
// resumed and sold, an invoice edited.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, signUpShown, startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { EDIT_FIRST_INVOICE, OPEN_FIRST_DRAFT } from '../support/pos-registers.js';
import { TEA as BARE_TEA } from '../support/catalog.js';

let cups;
let office;
let desk;
before(async () => {
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  cups.setDefault('Office');
  desk = await startDesktop({ env: cups.env });
  await signUpShown(desk);
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
});

const TEA = { ...BARE_TEA, batches: [{ qty: 60, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }] };

test('the first account is created and the POS opens', async () => {
  await createOwnerInWindow(desk);
});

test('a cash sale of cartons and pieces is stored, takes the stock and prints', async () => {
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  await desk.waitFor('return window.productsList.some((p) => p.id === 1)');
  await desk.eval(
    `addToCart(productsList.find((p) => p.id === 1)); updateCartQty(0, 'ctn', 2); updateCartQty(0, 'pcs', 3);`,
  );
  assert.deepEqual(await desk.eval('return cart.map((l) => [l.product.name, l.ctn, l.pcs])'), [['Tea', 2, 3]]);
  await desk.eval('completeSale()');
  await desk.waitFor('return window.cart.length === 0');
  const stored = await desk.eval(`const [sale] = await dbTx('sales', 'readonly', (s) => s.getAll());
    const tea = await dbTx('products', 'readonly', (s) => s.get(1));
    return { total: sale.totalPayable, method: sale.paymentMethod, status: sale.status, stock: tea.stock };`);
  assert.deepEqual(stored, { total: 2700, method: 'Cash', status: 'Paid', stock: 33 });
  const [job] = await office.waitForJobs(1, 60000);
  assert.equal(job.subarray(0, 5).toString(), '%PDF-', 'the invoice went to the default printer without a dialog');
});

test('a parked cart is kept as a draft and the screen starts a new invoice', async () => {
  await desk.eval(`addToCart(productsList.find((p) => p.id === 1)); updateCartQty(0, 'pcs', 4);`);
  await desk.eval(`document.getElementById('btn-save-draft').click();`);
  await desk.waitFor('return window.cart.length === 0');
  const drafts = await desk.eval(
    `return (await dbTx('drafts', 'readonly', (s) => s.getAll())).map((d) => d.items.map((l) => [l.product.name, l.ctn, l.pcs]));`,
  );
  assert.deepEqual(drafts, [[['Tea', 0, 4]]]);
  assert.equal(
    await desk.eval(`return (await dbTx('products', 'readonly', (s) => s.get(1))).stock`),
    33,
    'a draft takes no stock',
  );
});

test('the parked draft is resumed and sold; the draft is gone', async () => {
  await desk.eval(`${OPEN_FIRST_DRAFT} completeSale();`);
  await desk.waitFor('return window.cart.length === 0 && window.loadedDraftId == null');
  const after = await desk.eval(`return { drafts: (await dbTx('drafts', 'readonly', (s) => s.getAll())).length,
    sales: (await dbTx('sales', 'readonly', (s) => s.getAll())).map((s) => s.totalPayable),
    stock: (await dbTx('products', 'readonly', (s) => s.get(1))).stock };`);
  assert.deepEqual(after, { drafts: 0, sales: [2700, 400], stock: 29 });
  await office.waitForJobs(2, 60000);
});

test('an invoice opened for editing gives back the old stock and takes the new', async () => {
  await desk.eval(EDIT_FIRST_INVOICE);
  await desk.waitFor(
    'return (document.getElementById("editing-mode-banner")?.textContent || "").includes("EDITING MODE")',
  );
  await desk.eval(`updateCartQty(0, 'ctn', 1); completeSale();`);
  await desk.waitFor('return window.cart.length === 0 && window.activeEditingInvoiceId === null');
  const after =
    await desk.eval(`return { sales: (await dbTx('sales', 'readonly', (s) => s.getAll())).map((s) => [s.totalPayable, s.items[0].ctn, s.items[0].pcs]),
    stock: (await dbTx('products', 'readonly', (s) => s.get(1))).stock,
    logs: (await dbTx('inventory_logs', 'readonly', (s) => s.getAll())).map((l) => [l.type, l.qtyChange]) };`);
  assert.deepEqual(after, {
    sales: [
      [1500, 1, 3],
      [400, 0, 4],
    ],
    stock: 41,
    logs: [['ADJUST_EDIT', 12]],
  });
});
