// The promotions screen and the global search in the real window: an offer
// saved from the form into WebKit's IndexedDB and listed, then found with
// Ctrl+K and opened on its row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { TEA } from '../support/catalog.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await createOwnerInWindow(desk);
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)}));`);
});
after(async () => {
  await desk?.stop();
});

const typeInto = (id, text) => `const el = document.getElementById('${id}');
  el.focus(); el.value = ${JSON.stringify(text)}; el.dispatchEvent(new Event('input', { bubbles: true }));`;
const key = (target, k, extra = '') =>
  `${target}.dispatchEvent(new KeyboardEvent('keydown', { key: '${k}', bubbles: true, cancelable: true${extra} }));`;

test('a carton discount is saved from the form and listed', async () => {
  await desk.eval(`document.querySelector('#sidebar-menu .menu-item[data-view="lto"]').click();`);
  await desk.waitFor('return document.querySelector("#table-lto")?.textContent.includes("No promos created yet")');
  await desk.eval(`document.getElementById('btn-add-lto').click();`);
  await desk.waitFor('return !!document.querySelector("#modal.show #lto-form")');
  await desk.eval(typeInto('lto-product-search', 'Tea'));
  await desk.waitFor('return !!document.querySelector("#lto-product-list .dd-item")');
  await desk.eval(`document.querySelector('#lto-product-list .dd-item').click();
    const type = document.getElementById('lto-type');
    type.value = 'CartonDiscount'; type.dispatchEvent(new Event('change', { bubbles: true }));
    document.getElementById('lto-req-cartons').value = '3';
    document.getElementById('lto-ctn-off').value = '15';
    document.getElementById('lto-save').click();`);
  await desk.waitFor('return !document.querySelector("#modal.show")');
  const stored = await desk.eval(`const [o] = await dbTx('lto', 'readonly', (s) => s.getAll());
    return [o.productId, o.type, o.requiredCartons, o.ctnOffAmount, o.status];`);
  assert.deepEqual(stored, [1, 'CartonDiscount', 3, 15, 'Active']);
  await desk.waitFor('return document.querySelector("#table-lto tbody")?.textContent.includes("Rs. 15 Off / CTN")');
});

test('Ctrl+K finds the offer and opens the list on its row', async () => {
  await desk.eval(key('document', 'k', ', ctrlKey: true'));
  await desk.waitFor('return document.activeElement?.id === "global-search-input"');
  await desk.eval(typeInto('global-search-input', 'carton'));
  await desk.waitFor('return document.getElementById("gs-results").textContent.includes("Carton discount")');
  await desk.eval(`document.querySelector('#gs-chips [data-gs-chip="items"]').click();`);
  await desk.waitFor(
    'return document.querySelector("#gs-results .gs-item")?.textContent.includes("Tea — Carton discount")',
  );
  await desk.eval(key("document.getElementById('global-search-input')", 'ArrowDown'));
  await desk.eval(key("document.getElementById('global-search-input')", 'Enter'));
  await desk.waitFor('return document.getElementById("global-search-panel").hidden');
  await desk.waitFor('return !!document.querySelector("#view-lto.active #table-lto tr[data-lto-id].gs-flash")');
});
