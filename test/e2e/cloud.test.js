// Publishing to a real cloud store in browser mode, with the page's content
// policy enforced: the store's address is saved in Settings and reaches the
// policy; products, customers and offers are published; an edit and a delete
// go out on the next run; changes made while the store is away go out once
// it is back; two tabs send each change once per run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser, until } from '../support/browser.js';
import { OWNER, putRecords, waitToast } from '../support/app-page.js';
import { startCloudStore } from '../support/cloud-store.js';
import { connectCloud, newOwnerUnderPolicy, signInAgainUnderPolicy } from '../support/cloud-page.js';

const TENANT = 'shop&co+1';

let host;
let browser;
let store;
before(async () => {
  store = await startCloudStore();
  ({ host, browser } = await startHostAndBrowser({ env: { ZAV_TEST_LOOPBACK_CLOUD: '1' } }));
});
after(async () => {
  await stopHostAndBrowser({ host, browser });
  await store?.close();
});

async function waitRows(sql, args, ok, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const rows = await store.rows(sql, args);
    if (ok(rows)) return rows;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(rows)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const products = [
  { id: 1, name: 'Tea <b>', barcode: '111', piecesPerCarton: 12, basePricePiece: 10, desiredPriceCarton: 0, stock: 24 },
  { id: 2, name: 'Cup', barcode: '222', piecesPerCarton: 6, basePricePiece: 5, desiredPriceCarton: 33, stock: 12 },
];
const customers = [
  { id: 100001, name: 'Ali', phone: '03001234567', soPassword: 'ali-pw', balance: 0 },
  { id: 100002, name: 'Bea', phone: '03007654321', balance: 50 },
];
const lto = [{ id: 5, productId: 1, type: 'FreePieces', freeProductId: 2, requiredCartons: 2, freePiecesQty: 3 }];

const connect = (page, tenant) => connectCloud(page, store, tenant);

test('the store address is saved in Settings; the catalogue is published and stays current', async () => {
  await store.bind(TENANT);
  const page = await newPage(browser, { bypassCSP: false });
  const violations = [];
  page.on('console', (m) => /Content Security Policy|Refused to/i.test(m.text()) && violations.push(m.text()));
  await newOwnerUnderPolicy(page, host.url);
  await putRecords(page, { products, customers, lto });

  // Before the address is saved the page may not reach the store.
  const blocked = await page.evaluate(
    (u) =>
      fetch(u + '/rest/v1/tenant_bindings').then(
        () => 'reached',
        () => 'blocked',
      ),
    store.url,
  );
  assert.equal(blocked, 'blocked');
  assert.ok(violations.length > 0, 'the policy refused it');
  violations.length = 0;

  await page.click('.menu-item[data-view="settings"]');
  await page.fill('#setting-cloud-base-url', 'http://store.example.com');
  await page.click('#settings-cloud-save');
  await waitToast(page, 'Enter an https address');
  await page.fill('#setting-cloud-base-url', store.url);
  await page.fill('#setting-cloud-api-key', store.key);
  await page.fill('#setting-cloud-tenant', TENANT);
  await Promise.all([page.waitForEvent('load', { timeout: 15000 }), page.click('#settings-cloud-save')]);
  await signInAgainUnderPolicy(page);

  const published = await waitRows(
    'select * from products_cloud where tenant_id = $1 order by id',
    [TENANT],
    (r) => r.length === 2,
    'the products',
  );
  assert.deepEqual(
    published.map((r) => [r.id, r.name, r.price_per_carton, r.price_per_piece, r.is_active]),
    [
      [1, 'Tea <b>', 120, 10, true],
      [2, 'Cup', 33, 5.5, true],
    ],
  );
  const custs = await waitRows('select * from customers_cloud order by id', [], (r) => r.length === 2, 'customers');
  assert.equal(custs[0].password_hash, Buffer.from('ali-pw').toString('base64'));
  const guessable = Buffer.from('4321').toString('base64').slice(0, 4);
  assert.ok(custs[1].password_hash.length >= 32 && !custs[1].password_hash.startsWith(guessable));
  const offers = await waitRows('select * from lto_cloud', [], (r) => r.length === 1, 'offers');
  assert.deepEqual([offers[0].product_name, offers[0].free_item_name, offers[0].tenant_id], ['Tea <b>', 'Cup', TENANT]);

  // An edit and a delete go out a few seconds later: one upsert, one deactivation.
  const mark = store.requests.length;
  await page.evaluate(async () => {
    const p = await window.dbTx('products', 'readonly', (s) => s.get(2));
    await window.dbTx('products', 'readwrite', (s) => s.put({ ...p, stock: 7 }));
    await window.dbTx('customers', 'readwrite', (s) => s.delete(100002));
  });
  await waitRows('select stock_pieces from products_cloud where id = 2', [], (r) => r[0].stock_pieces === 7, 'edit');
  const gone = await waitRows('select * from customers_cloud where id = 100002', [], (r) => !r[0].is_active, 'delete');
  assert.equal(gone.length, 1, 'the cloud row stays, deactivated');
  const sent = store.requests.slice(mark).filter((r) => r.method !== 'GET');
  const productUpserts = sent.filter((r) => r.path.endsWith('/products_cloud') && r.method === 'POST');
  assert.equal(productUpserts.length, 1);
  assert.equal(productUpserts[0].prefer, 'resolution=merge-duplicates');
  assert.deepEqual(
    productUpserts[0].body.map((r) => r.id),
    [2],
  );
  const deact = sent.find((r) => r.method === 'PATCH' && r.path.endsWith('/customers_cloud'));
  assert.equal(deact.prefer, 'return=minimal');
  assert.match(deact.query, /tenant_id=eq\.shop%26co%2B1&id=in\.\(100002\)/);
  assert.equal(await page.locator('#so-auto-sync-indicator').innerText(), 'Auto-Sync Active');

  // The store goes away and the network with it: edits wait, then all go out.
  await store.stop();
  await page.context().setOffline(true);
  await page.evaluate(async () => {
    const p = await window.dbTx('products', 'readonly', (s) => s.get(1));
    await window.dbTx('products', 'readwrite', (s) => s.put({ ...p, name: 'Green Tea' }));
    await window.dbTx('products', 'readwrite', (s) =>
      s.put({ id: 3, name: 'Jam', piecesPerCarton: 1, basePricePiece: 2 }),
    );
    await window.dbTx('lto', 'readwrite', (s) => s.delete(5));
  });
  await page.waitForTimeout(4500);
  await store.start();
  await page.context().setOffline(false);
  await waitRows(
    'select name, is_active from products_cloud order by id',
    [],
    (r) => r.length === 3 && r[0].name === 'Green Tea' && r[2].name === 'Jam',
    'the offline edits',
  );
  await waitRows('select status from lto_cloud', [], (r) => r[0].status === 'Disabled', 'the deleted offer');
  assert.deepEqual(violations, []);

  // A second tab: each change goes out once per run.
  const second = await page.context().newPage();
  await second.goto(host.url);
  await signInAgainUnderPolicy(second);
  const mark2 = store.requests.length;
  await page.evaluate(async () => {
    const p = await window.dbTx('products', 'readonly', (s) => s.get(3));
    await window.dbTx('products', 'readwrite', (s) => s.put({ ...p, stock: 9 }));
  });
  await waitRows(
    'select stock_pieces from products_cloud where id = 3',
    [],
    (r) => r[0].stock_pieces === 9,
    'tab edit',
  );
  await page.waitForTimeout(1000);
  const runs = store.requests.slice(mark2).filter((r) => r.method === 'POST' && r.path.endsWith('/products_cloud'));
  for (const run of runs) {
    assert.equal(run.body.filter((r) => r.id === 3).length, 1, 'once in a run');
  }
  await second.close();
  await page.context().close();
});

test('backup passwords queued while the store is away reach its procedure once it is back', async () => {
  const tenant = 'second-shop';
  await store.bind(tenant);
  const page = await newPage(browser, { bypassCSP: false });
  await newOwnerUnderPolicy(page, host.url);
  await connect(page, tenant);
  const bp = (name) =>
    store.rows('select * from backup_passwords where tenant_id = $1 and username = $2', [tenant, name]);
  await waitRows(
    'select username from backup_passwords where tenant_id = $1',
    [tenant],
    (r) => r.length === 1,
    'owner',
  );
  const owner = (await bp(OWNER.username))[0];
  const synced = await page.evaluate(() => JSON.parse(localStorage.getItem('zav_bp_synced_v1')));
  assert.match(synced[OWNER.username], /^[0-9a-f]{64}$/, 'a fingerprint is kept');
  assert.notEqual(synced[OWNER.username], owner.backup_password, 'never the password');

  await store.stop();
  await page.context().setOffline(true);
  await page.click('.menu-item[data-view="users"]');
  await page.locator('#view-users.active').waitFor();
  await page.click('#btn-add-user');
  await page.fill('#u-username', 'clerk');
  await page.fill('#u-password', 'clerk-pass');
  await page.selectOption('#u-role', 'cashier');
  await page.click('#u-save');
  await page.locator('#backup-pass-modal.open').waitFor();
  const clerkBackup = await page.inputValue('#backup-pass-value');
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');
  await until(page, () => JSON.parse(localStorage.getItem('zav_bp_queue_v1') || '{}').clerk);
  assert.equal((await bp('clerk')).length, 0);

  await store.start();
  await page.context().setOffline(false);
  const rows = await waitRows(
    'select * from backup_passwords where tenant_id = $1 and username = $2',
    [tenant, 'clerk'],
    (r) => r.length === 1,
    'the clerk',
  );
  assert.deepEqual([rows[0].backup_password, rows[0].role], [clerkBackup, 'cashier']);
  await until(page, () => Object.keys(JSON.parse(localStorage.getItem('zav_bp_queue_v1') || '{}')).length === 0);
  await page.context().close();
});

test('a message is posted, previewed as text and removed from the cloud once it has expired', async () => {
  const tenant = 'message-shop';
  await store.bind(tenant);
  const page = await newPage(browser, { bypassCSP: false });
  await newOwnerUnderPolicy(page, host.url);
  await connect(page, tenant);
  await page.click('.menu-item[data-view="settings"]');
  await page.click('#so-open-messages');
  await page.locator('#zav-msg-manager').waitFor();
  await page.click('#msg-post');
  await page.locator('#msg-status', { hasText: 'Add a title or message details first.' }).waitFor();

  await page.fill('#msg-f-title', 'Eid Mubarak <img src=x id=evil>');
  await page.fill('#msg-f-details', 'Best wishes\nfrom all of us');
  await page.fill('#msg-f-bg_color', '#abc');
  const card = page.locator('#msg-preview .msg-card.is-active');
  await card.waitFor();
  assert.equal(await card.getAttribute('data-style'), 'holographic', 'a greeting for eid');
  assert.ok((await card.innerText()).includes('Eid Mubarak <img src=x id=evil>'));
  assert.equal(await page.locator('#evil').count(), 0, 'the title stays text');
  assert.match(await card.getAttribute('style'), /--msg-bg:#AABBCC/);
  assert.equal(await page.locator('#msg-contrast').isHidden(), false, 'white on light grey is hard to read');

  await page.click('#msg-post');
  await page.locator('#msg-status', { hasText: 'Posted! Customers will see it now.' }).waitFor();
  const rows = await waitRows(
    'select * from zav_messages where tenant_id = $1',
    [tenant],
    (r) => r.length === 1,
    'post',
  );
  assert.deepEqual(
    [rows[0].title, rows[0].details, rows[0].bg_color, rows[0].is_active],
    ['Eid Mubarak <img src=x id=evil>', 'Best wishes\nfrom all of us', '#abc', true],
  );
  const posted = store.requests.filter((r) => r.path.endsWith('/zav_messages') && r.method === 'POST').at(-1);
  assert.equal(posted.prefer, 'resolution=merge-duplicates,return=minimal');
  assert.match(posted.query, /on_conflict=id/);
  await page.click('#msg-close');

  // Time passes while the manager is closed: the cloud row's expiry is behind us.
  await store.rows("update zav_messages set expires_at = now() - interval '1 second' where tenant_id = $1", [tenant]);
  await page.click('#so-open-messages');
  await waitRows('select * from zav_messages where tenant_id = $1', [tenant], (r) => r.length === 0, 'the removal');
  await page.locator('#msg-list .msg-st-expired').waitFor();
  await page.context().close();
});
