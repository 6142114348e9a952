// Backup and restore through the screens in a real browser against browser
// mode: Export Data downloads the file, a fresh installation restores it
// from Restore Data, and cut-off or hostile copies are refused with the data
// kept and the till still selling.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { allRecords, createOwner, openStorage, sellOnPos, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
let dir;
before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  dir = mkdtempSync(join(tmpdir(), 'zav-backup-'));
});
after(async () => {
  await browser?.close();
  await host?.stop();
  rmSync(dir, { recursive: true, force: true });
});

const PRODUCTS = [
  {
    id: 1,
    name: 'Tea "Gold" {1kg}',
    category: 'Drinks',
    piecesPerCarton: 12,
    basePricePiece: 100,
    desiredPricePiece: 100,
    desiredPriceCarton: 1200,
    stock: 60,
    batches: [],
  },
  {
    id: 2,
    name: 'Çay 茶 🍵',
    category: 'Drinks',
    piecesPerCarton: 6,
    basePricePiece: 50,
    desiredPricePiece: 50,
    desiredPriceCarton: 300,
    stock: 10,
    batches: [],
  },
];
const CUSTOMERS = [{ id: 5, name: 'Corner Shop', balance: 250, creditLedger: [] }];
const SALES = Array.from({ length: 1200 }, (_, i) => ({
  id: i + 1,
  date: new Date(Date.UTC(2026, 0, 1 + (i % 300))).toISOString(),
  customerId: 5,
  paymentMethod: i % 2 ? 'Cash' : 'Credit',
  totalPayable: i + 0.5,
  items: [{ product: { id: 1, name: 'Tea' }, ctn: 1, pcs: i % 12 }],
}));

async function freshInstall() {
  const page = await newPage(browser, { acceptDownloads: true });
  await page.goto(host.url);
  await createOwner(page);
  return page;
}

async function chooseRestoreFile(page, path) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#btn-restore-data');
  await (await chooser).setFiles(path);
}

const shopData = async (page) => ({
  products: await allRecords(page, 'products'),
  customers: await allRecords(page, 'customers'),
  sales: await allRecords(page, 'sales'),
});

test('a shop exported from System Storage comes back whole on a fresh installation; a cut-off copy is refused', async () => {
  const shop = await freshInstall();
  await shop.evaluate(
    async (data) => {
      for (const [store, records] of Object.entries(data))
        await window.dbTx(store, 'readwrite', (s) => records.forEach((r) => s.put(r)));
    },
    { products: PRODUCTS, customers: CUSTOMERS, sales: SALES },
  );
  const before = await shopData(shop);
  await openStorage(shop, 'backup');
  const download = shop.waitForEvent('download');
  await shop.click('#btn-export-data');
  const file = await download;
  assert.match(file.suggestedFilename(), /^ZAV_ENTERPRISES_BACKUP_\d{4}-\d\d-\d\d\.json$/);
  const path = join(dir, file.suggestedFilename());
  await file.saveAs(path);
  await waitToast(shop, 'Export saved to');
  await shop.locator('#last-backup-info', { hasText: '(0 day(s) ago)' }).waitFor();
  const saved = JSON.parse(readFileSync(path, 'utf8'));
  assert.equal(saved._meta.counts.sales, SALES.length);
  assert.equal(saved.users.length, 1);
  assert.equal(saved.users[0].username, 'owner');
  for (const secret of ['password', 'backupPassword', 'sessions', 'signInFailures'])
    assert.equal(secret in saved.users[0], false, `the file holds no ${secret}`);

  // A new installation: other browser storage, its own owner account.
  const fresh = await freshInstall();
  const freshUsers = await allRecords(fresh, 'users');
  await openStorage(fresh, 'backup');
  await chooseRestoreFile(fresh, path);
  const dialog = fresh.locator('#zav-rs-overlay');
  await dialog.waitFor();
  assert.equal(
    await dialog.locator('.zav-rs-row', { hasText: 'Invoices' }).locator('.zav-rs-count').textContent(),
    '1,200',
  );
  await dialog.locator('button', { hasText: 'Restore Selected' }).click();
  await waitToast(fresh, 'Database restored successfully! Reloading...');
  await fresh.waitForEvent('load');
  await fresh.waitForFunction(() => window.zavBoot?.phase === 'signed-in');

  assert.deepEqual(await shopData(fresh), before);
  assert.deepEqual(await allRecords(fresh, 'users'), freshUsers, 'the accounts on the device stay');
  // The POS lists the restored catalogue.
  await fresh.click('.menu-item[data-view="pos"]');
  await fresh.selectOption('#pos-category-filter', '');
  for (const p of PRODUCTS) await fresh.locator('.product-card', { hasText: p.name }).first().waitFor();

  // A copy cut off while copying is refused before anything changes.
  const cut = join(dir, 'cut.json');
  const bytes = readFileSync(path);
  writeFileSync(cut, bytes.subarray(0, Math.floor(bytes.length * 0.6)));
  await fresh.evaluate(() => window.dbTx('products', 'readwrite', (s) => s.put({ id: 3, name: 'Added later' })));
  const kept = await shopData(fresh);
  await openStorage(fresh, 'backup');
  await chooseRestoreFile(fresh, cut);
  await waitToast(fresh, 'The file is incomplete or is not a valid ZAV backup');
  assert.equal(await fresh.locator('#zav-rs-overlay').count(), 0);
  assert.deepEqual(await shopData(fresh), kept);
  assert.equal(await fresh.evaluate(() => window._zavBkBusy), false);
  assert.deepEqual(
    fresh.errors.filter((e) => !/Restore failed/.test(e)),
    [],
  );
});

test('files with keys no store can take are refused from Restore Data; the till still sells', async () => {
  const page = await freshInstall();
  await page.evaluate(async (tea) => {
    await window.dbTx('products', 'readwrite', (s) => s.put(tea));
    await window.dbTx('sales', 'readwrite', (s) => s.put({ id: 7, date: new Date().toISOString(), totalPayable: 5 }));
    await window.renderPOS();
  }, TEA);
  const kept = await shopData(page);
  const HOSTILE = [
    // A record whose key is an object: writing it would abort after the store was cleared.
    ['object-key.json', { products: [{ id: { x: 1 }, name: 'Bad' }], sales: [] }, 'record 1 of "products"'],
    // Read only to continue numbering, it would move the key generator to its end.
    ['huge-number.json', { products: [{ id: 1, name: 'Tea' }], sales: [{ id: 1e300 }] }, 'record 1 of "sales"'],
  ];
  for (const [name, content, where] of HOSTILE) {
    const path = join(dir, name);
    writeFileSync(path, JSON.stringify(content));
    await openStorage(page, 'backup');
    await chooseRestoreFile(page, path);
    await waitToast(page, `Backup is damaged: ${where} has an invalid key. Nothing was changed.`);
    assert.equal(await page.locator('#zav-rs-overlay').count(), 0, 'refused before the choice');
    assert.deepEqual(await shopData(page), kept, name);
    assert.equal(await page.evaluate(() => window._zavBkBusy), false);
  }

  await page.click('.menu-item[data-view="pos"]');
  await sellOnPos(page, TEA, 2, 'Cash');
  const sales = await allRecords(page, 'sales');
  assert.deepEqual(
    sales.map((s) => [s.id, s.paymentMethod, s.totalPayable]),
    [
      [7, undefined, 5],
      [8, 'Cash', 200],
    ],
  );
});

test('a new installation is restored from a file through the first-run card', async () => {
  const path = join(dir, 'old-machine.json');
  const data = { products: PRODUCTS, customers: CUSTOMERS, sales: SALES.slice(0, 3) };
  writeFileSync(
    path,
    JSON.stringify({ ...data, _meta: { app: 'ZAV', counts: { products: 2, customers: 1, sales: 3 } } }),
  );
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.locator('#auth-panel-create').waitFor();
  await page.fill('#create-username', 'owner');
  await page.fill('#create-password', 'owner-pass');
  await page.fill('#create-confirm-password', 'owner-pass');
  await page.click('#create-and-restore');
  await page.locator('#backup-pass-modal.open').waitFor();
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');
  await page.locator('#first-run-restore').waitFor();
  const chooser = page.waitForEvent('filechooser');
  await page.click('#frr-choose');
  await (await chooser).setFiles(path);
  await page.locator('#zav-rs-overlay').locator('button', { hasText: 'Restore Selected' }).click();
  await waitToast(page, 'Database restored successfully! Reloading...');
  await page.waitForEvent('load');
  await page.waitForFunction(() => window.zavBoot?.phase === 'signed-in');
  assert.deepEqual(await shopData(page), data);
  assert.deepEqual(
    (await allRecords(page, 'users')).map((u) => u.username),
    ['owner'],
  );
});
