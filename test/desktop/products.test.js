// The product form in the real window: opened from the catalogue's button,
// filled and saved into WebKit's IndexedDB, then listed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await createOwnerInWindow(desk);
});
after(async () => {
  await desk?.stop();
});

test('the product form opens from the catalogue and saves', async () => {
  await desk.eval(`document.querySelector('#sidebar-menu .menu-item[data-view="products"]').click();`);
  await desk.waitFor('return document.querySelector("#table-products")?.textContent.includes("No products found")');
  await desk.eval(`document.getElementById('btn-add-product').click();`);
  await desk.waitFor(
    'return document.querySelector("#modal.show #product-form")?.textContent.includes("Add New Product")',
  );
  await desk.eval(`
    const set = (id, v) => { const el = document.getElementById(id); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
    set('p-name', 'Rice 5kg'); set('p-ppc', '4'); set('p-cost-ctn', '400'); set('p-base-ctn', '480');
    set('p-des-ctn', '480'); set('p-des-pcs', '120');
    const bc = document.getElementById('p-barcode');
    bc.value = '4006381333931';
    bc.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
  assert.equal(await desk.eval('return document.getElementById("p-base-pcs").value'), '120.00');
  await desk.eval(`document.getElementById('p-save').click();`);
  await desk.waitFor('return !document.querySelector("#modal.show")');
  const stored = await desk.eval(`const [p] = await dbTx('products', 'readonly', (s) => s.getAll());
    return [p.name, p.barcodes, p.piecesPerCarton, p.costPrice, p.basePricePiece, p.stock];`);
  assert.deepEqual(stored, ['Rice 5kg', ['4006381333931'], 4, 100, 120, 0]);
  await desk.waitFor('return document.querySelector("#table-products tbody")?.textContent.includes("Rice 5kg")');
});

test('stock is received into the product from the adjustment form', async () => {
  await desk.eval(`document.querySelector('#sidebar-menu .menu-item[data-view="inventory"]').click();`);
  await desk.waitFor('return !!document.getElementById("table-inventory-logs")?.closest(".view.active")');
  await desk.eval(`document.getElementById('btn-stock-adjust').click();`);
  await desk.waitFor('return !!document.querySelector("#modal.show #stock-adjust-form")');
  await desk.eval(`const s = document.getElementById('adj-product-search');
    s.value = 'Rice'; s.dispatchEvent(new Event('input', { bubbles: true }));`);
  await desk.waitFor('return !!document.querySelector("#adj-product-list .dd-item")');
  await desk.eval(`document.querySelector('#adj-product-list .dd-item').click();
    document.getElementById('adj-ctn').value = '3';
    document.getElementById('adj-expiry').value = '2030-01-31';
    document.querySelector('#stock-adjust-form button[type="submit"]').click();`);
  await desk.waitFor('return !document.querySelector("#modal.show")');
  const stored = await desk.eval(`const [p] = await dbTx('products', 'readonly', (s) => s.getAll());
    const logs = await dbTx('inventory_logs', 'readonly', (s) => s.getAll());
    return [p.stock, p.batches.map((b) => [b.qty, b.expiry]), logs.map((l) => [l.type, l.qtyChange, l.cost])];`);
  assert.deepEqual(stored, [12, [[12, '2030-01-31']], [['ADJUST_ADD', 12, 1200]]]);
  await desk.waitFor(
    'return document.querySelector("#table-inventory-logs tbody")?.textContent.includes("+ 3 CTN + 0 PCS")',
  );
});
