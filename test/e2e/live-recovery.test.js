// Live recovery in browser mode: a sale reaches its file in the recovery
// folder within seconds, Verify agrees, and a fresh installation on the same
// machine is kept from overwriting the folder and comes back from it.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { allRecords, openAsNewOwner, openStorage, putRecords, sellOnPos, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';
import { eventually, folderJson, folderNames, recoveryDir } from '../support/recovery-folder.js';

// The quiet time before a save, and room for the save itself.
const SAVE_DEADLINE_MS = 2500 + 3000;

let host;
let browser;
let dir;
before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  dir = recoveryDir(host.home);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const CUSTOMERS = [
  { id: 5, name: 'Corner Shop', balance: 0, creditLedger: [] },
  { id: 1700, name: 'Late Customer', balance: 0, creditLedger: [] },
];

test('a sale is in the recovery folder within seconds; a wiped installation comes back from the folder', async () => {
  const shop = await newPage(browser);
  await openAsNewOwner(shop, host.url);
  await putRecords(shop, { products: [TEA], customers: CUSTOMERS });
  await shop.evaluate(() => window.renderPOS());
  await eventually(() => folderJson(dir, '_manifest.json')?.state === 'ready', 15000, 'the first full save');
  await eventually(() => folderJson(dir, 'customers_000003.json'), 15000, 'the seeded customers');

  await sellOnPos(shop, TEA, 2, 'Cash');
  const sold = Date.now();
  const [sale] = await allRecords(shop, 'sales');
  const file = await eventually(
    () => folderJson(dir, 'sales_000000.json'),
    SAVE_DEADLINE_MS,
    'the sale in its recovery file',
  );
  assert.ok(Date.now() - sold <= SAVE_DEADLINE_MS);
  assert.deepEqual(file, { s: 'sales', b: '0', n: 1, r: [sale] });
  const users = folderJson(dir, 'users_000000.json').r;
  assert.deepEqual(
    users.map((u) => Object.keys(u).filter((k) => ['password', 'backupPassword', 'sessions'].includes(k))),
    [[]],
  );

  await shop.locator('#zav-rc-chip', { hasText: 'Active' }).waitFor();
  await openStorage(shop, 'protect');
  await shop.locator('#zav-rc-status-text', { hasText: 'Active' }).waitFor();
  await shop.click('#zav-rc-verify-btn');
  await waitToast(shop, 'Recovery folder verified.');

  // A change made while live recovery is off reaches the folder once it is on again.
  await shop.click('#zav-rc-toggle-btn');
  await shop.locator('#red-warning-modal.show').waitFor();
  await shop.click('#rw-proceed');
  await shop.locator('#zav-rc-chip', { hasText: 'Recovery: Off' }).waitFor();
  await shop.locator('#zav-rc-save-now-btn:disabled').waitFor();
  const whileOff = { id: 6, name: 'Added while off', balance: 0, creditLedger: [] };
  await putRecords(shop, { customers: [whileOff] });
  await shop.click('#zav-rc-toggle-btn');
  await waitToast(shop, 'Live Recovery is turned ON.');
  await eventually(
    () => folderJson(dir, 'customers_000000.json')?.r?.some((c) => c.name === whileOff.name),
    SAVE_DEADLINE_MS,
    'the change made while off',
  );
  const before = {
    products: await allRecords(shop, 'products'),
    customers: await allRecords(shop, 'customers'),
    sales: await allRecords(shop, 'sales'),
  };
  const filesBefore = folderNames(dir).sort();
  const shopId = folderJson(dir, '_manifest.json').dbId;

  // Another browser profile on the same machine: empty, with its own owner.
  const fresh = await newPage(browser);
  await openAsNewOwner(fresh, host.url);
  await waitToast(fresh, 'Live Recovery paused to protect your recovery data');
  await fresh.locator('#zav-rc-chip', { hasText: 'Failed' }).waitFor();
  assert.deepEqual(folderJson(dir, 'sales_000000.json'), file, 'the folder is not overwritten');
  assert.deepEqual(folderNames(dir).sort(), filesBefore);
  const freshUsers = await allRecords(fresh, 'users');

  await openStorage(fresh, 'protect');
  await fresh.click('#zav-rc-restore-folder-btn');
  const confirm = fresh.locator('#red-warning-modal.show');
  await confirm.waitFor();
  assert.match(await confirm.innerText(), /Restore From Recovery Folder[\s\S]*Customers\n3\n[\s\S]*Sales\n1\n/);
  await fresh.click('#rw-proceed');
  await waitToast(fresh, 'Database restored successfully! Reloading...');
  await fresh.waitForEvent('load');
  await fresh.waitForFunction(() => window.zavBoot?.phase === 'signed-in');
  assert.deepEqual(
    {
      products: await allRecords(fresh, 'products'),
      customers: await allRecords(fresh, 'customers'),
      sales: await allRecords(fresh, 'sales'),
    },
    before,
  );
  assert.deepEqual(await allRecords(fresh, 'users'), freshUsers, 'the accounts on the device stay');
  // The restored database owns the folder: its next save finds it its own.
  await fresh.waitForFunction(() => document.getElementById('zav-rc-pending-label').textContent === '✓ Up to date');
  assert.equal(folderJson(dir, '_manifest.json').dbId, shopId);
  assert.deepEqual(shop.errors.concat(fresh.errors), []);
});
