// The desktop window publishes to a cloud store on 127.0.0.1 once its address
// is saved in Settings: the host adds the origin to the window's policy and
// the reloaded page reaches it; before that the policy refuses it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { startCloudStore } from '../support/cloud-store.js';
import { connectCloudInWindow } from '../support/cloud-page.js';

const TENANT = 'desk-shop';
let desk;
let store;
before(async () => {
  store = await startCloudStore();
  await store.bind(TENANT);
  desk = await startDesktop({ env: { ZAV_TEST_LOOPBACK_CLOUD: '1' } });
  await createOwnerInWindow(desk);
});
after(async () => {
  await desk?.stop();
  await store?.close();
});

test('saving the store address lets the window publish its products there', async () => {
  const probe = `return fetch(${JSON.stringify(store.url + '/rest/v1/tenant_bindings')}).then(() => 'reached', () => 'blocked')`;
  assert.equal(await desk.eval(probe), 'blocked');
  await desk.eval(
    `await window.dbTx('products', 'readwrite', (s) => s.put({ id: 9, name: 'Rice', piecesPerCarton: 10, basePricePiece: 3, stock: 40 }));`,
  );
  // The page reloads; a reload keeps the session or asks for the password.
  await connectCloudInWindow(desk, store, TENANT);
  const end = Date.now() + 60000;
  let rows = [];
  while (Date.now() < end && rows.length === 0) {
    rows = await store.rows('select name, price_per_carton, tenant_id from products_cloud where id = 9');
    if (!rows.length) await new Promise((r) => setTimeout(r, 200));
  }
  const seen = await desk.eval(
    `return [location.href, window.zavBoot?.phase, document.getElementById('settings-cloud-state')?.textContent, document.getElementById('so-sync-status')?.textContent].join(' | ')`,
  );
  assert.deepEqual(rows, [{ name: 'Rice', price_per_carton: 30, tenant_id: TENANT }], seen);
});
