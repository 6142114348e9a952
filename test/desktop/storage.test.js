// The desktop database grows past WebKit's default 1 GiB origin quota, and a
// write refused for space tells the cashier and keeps the cart.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, signUpShown, startDesktop } from '../support/desktop.js';
import { TEA as BARE_TEA } from '../support/catalog.js';
import { startCups } from '../support/cups.js';

let cups;
let desk;
before(async () => {
  cups = await startCups();
  await cups.addRawQueue('Office');
  cups.setDefault('Office');
  desk = await startDesktop({ env: cups.env });
  await signUpShown(desk);
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
});

const MIB = 1024 * 1024;

test(
  '1.1 GB of 8 MiB records in a scratch database of the origin all commit and read back',
  { timeout: 600000 },
  async () => {
    // One record per transaction, each awaited: the count is what committed.
    // navigator.storage does not exist in the window, so nothing is estimated.
    const result = await desk.eval(`
    const open = indexedDB.open('zav-scratch-size', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('blobs');
    const db = await new Promise((ok, no) => { open.onsuccess = () => ok(open.result); open.onerror = () => no(open.error); });
    const size = ${8 * MIB};
    const count = Math.ceil(${1.1e9} / size);
    let committed = 0;
    let failure = null;
    for (let i = 0; i < count && !failure; i++) {
      const bytes = new Uint8Array(size);
      for (let j = 0; j < size; j += 4096) bytes[j] = (i * 31 + j) & 255;
      bytes[size - 1] = i & 255;
      await new Promise((ok) => {
        const tx = db.transaction('blobs', 'readwrite');
        tx.objectStore('blobs').put(bytes, i);
        tx.oncomplete = () => { committed += 1; ok(); };
        tx.onabort = () => { failure = 'record ' + (i + 1) + ' aborted: ' + (tx.error ? tx.error.name : 'no error object'); ok(); };
      });
    }
    const last = await new Promise((ok, no) => {
      const r = db.transaction('blobs').objectStore('blobs').get(count - 1);
      r.onsuccess = () => ok(r.result); r.onerror = () => no(r.error);
    });
    const back = last ? { length: last.byteLength, tail: last[size - 1], mark: last[4096] } : null;
    db.close();
    await new Promise((ok) => { const d = indexedDB.deleteDatabase('zav-scratch-size'); d.onsuccess = ok; d.onerror = ok; d.onblocked = ok; });
    return { count, committed, failure, back, expectTail: (count - 1) & 255, expectMark: ((count - 1) * 31 + 4096) & 255 };
  `);
    assert.equal(result.failure, null);
    assert.equal(result.committed, result.count);
    assert.ok(result.count * 8 * MIB >= 1.1e9);
    assert.deepEqual(result.back, { length: 8 * MIB, tail: result.expectTail, mark: result.expectMark });
  },
);

const TEA = { ...BARE_TEA, batches: [{ qty: 60, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }] };

test('a sale refused for space says the disk is full and keeps the cart', async () => {
  await createOwnerInWindow(desk);
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  // The cashier scans the product, then presses Complete & Print.
  await desk.eval(`const search = document.getElementById('pos-search');
    search.value = '8901234567890';
    search.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`);
  await desk.waitFor('return window.cart.length === 1');
  await desk.eval(`zavDbFault('full'); document.getElementById('btn-complete-sale').click();`);
  const said = await desk.waitFor(
    'const t = document.querySelector("#zav-toast-stack .zav-toast.t-danger"); return t && t.textContent',
  );
  assert.match(said, /The disk is full: the sale was not saved\. Free some space or archive old data\./);
  const after = await desk.eval(`return { cart: cart.map((l) => [l.product.name, l.ctn, l.pcs]),
    sales: (await dbTx('sales', 'readonly', (s) => s.getAll())).length,
    stock: (await dbTx('products', 'readonly', (s) => s.get(1))).stock,
    kept: JSON.parse(localStorage.getItem('zav_cart') || '[]').length };`);
  assert.deepEqual(after, { cart: [['Tea', 0, 1]], sales: 0, stock: 60, kept: 1 });
  // With space back, the same cart is sold.
  await desk.eval(`document.getElementById('btn-complete-sale').click();`);
  await desk.waitFor('return window.cart.length === 0');
  assert.equal(await desk.eval(`return (await dbTx('sales', 'readonly', (s) => s.getAll())).length`), 1);
});
