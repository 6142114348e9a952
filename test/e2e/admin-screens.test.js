// The administrator's recycle bin and users screens in a real browser
// against browser mode: deleted records come back from the bin and sell
// again; a cashier added on the users screen signs in without the bin.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  OWNER,
  allRecords,
  closeBackupWindow,
  openAsNewOwner,
  putRecords,
  sellOnPos,
  signInAs,
  waitToast,
} from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const CUSTOMER = { id: 5, name: 'Corner Shop', outletName: 'Main Bazaar', balance: 0, creditLedger: [] };

async function ownerPage() {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  return page;
}

const menu = async (page, view) => {
  await page.click(`.menu-item[data-view="${view}"]`);
  await page.locator(`#view-${view}.active`).waitFor();
};

async function proceed(page, title) {
  await page.locator('#red-warning-modal.show', { hasText: title }).waitFor();
  await page.click('#rw-proceed');
}

test('a deleted product and customer come back from the Trash Bin and the product sells again', async () => {
  const page = await ownerPage();
  await putRecords(page, { products: [TEA], customers: [CUSTOMER] });

  await menu(page, 'products');
  await page.locator('#table-products tr', { hasText: 'Tea' }).locator('[data-delete-product]').click();
  await proceed(page, 'REMOVE PRODUCT');
  await page.locator('#table-products', { hasText: 'No products found' }).waitFor();
  await menu(page, 'customers');
  const row = page.locator('tr[data-customer-id="5"]');
  await row.locator('[data-cust-menu]').click();
  await row.locator('[data-cust-act="delete"]').click();
  await proceed(page, 'REMOVE CUSTOMER');
  await page.locator('tr[data-customer-id="5"]').waitFor({ state: 'detached' });
  assert.deepEqual(await allRecords(page, 'products'), []);

  await menu(page, 'trash');
  await page.locator('#view-trash h2', { hasText: 'Trash Bin' }).waitFor();
  await page.locator('#trash-content', { hasText: 'No items in trash for this category.' }).waitFor();
  assert.equal(await page.locator('[data-trash-act="recover-all"]').isDisabled(), true);
  await page.click('[data-trash-tab="products"]');
  const entry = page.locator('#table-trash tr', { hasText: 'Product: Tea' });
  assert.match(await entry.innerText(), /By: owner/);
  assert.equal(await entry.locator('button', { hasText: 'Locked' }).isDisabled(), true);
  await entry.locator('[data-trash-act="recover"]').click();
  await waitToast(page, 'Item recovered successfully!');
  await page.locator('#trash-content', { hasText: 'No items in trash for this category.' }).waitFor();
  await page.click('[data-trash-tab="customers"]');
  await page.locator('#table-trash tr', { hasText: 'Customer: Corner Shop (Main Bazaar)' }).waitFor();
  await page.click('[data-trash-act="recover-all"]');
  await waitToast(page, '1 item(s) recovered successfully!');

  assert.deepEqual(await allRecords(page, 'products'), [TEA]);
  assert.deepEqual(await allRecords(page, 'customers'), [CUSTOMER]);
  assert.deepEqual(await allRecords(page, 'trash'), []);
  await menu(page, 'pos');
  await sellOnPos(page, TEA, 3, 'Cash');
  const [sale] = await allRecords(page, 'sales');
  assert.deepEqual([sale.totalPayable, sale.items[0].product.id], [300, TEA.id]);
});

test('an administrator adds a cashier, who signs in and cannot open the Trash Bin; the last administrator is protected', async () => {
  const page = await ownerPage();
  await menu(page, 'users');
  await page.locator('#view-users h2', { hasText: 'System Users' }).waitFor();
  const ownerRow = page.locator('#table-users tr', { hasText: OWNER.username });
  assert.equal(
    await ownerRow.locator('.user-protected').getAttribute('title'),
    'The last administrator cannot be deleted',
  );
  assert.equal(await ownerRow.locator('[data-user-act="delete"]').count(), 0);

  await page.click('#btn-add-user');
  await page.fill('#u-username', ' owner ');
  await page.fill('#u-password', 'till-pass');
  await page.click('#u-save');
  await waitToast(page, 'A user with this username already exists.');
  await page.fill('#u-username', 'sara');
  await page.selectOption('#u-role', 'cashier');
  await page.click('#u-save');
  await waitToast(page, 'User saved successfully');
  await page.locator('#backup-pass-modal.open').waitFor();
  const backup = await page.inputValue('#backup-pass-value');
  await closeBackupWindow(page);
  const sara = page.locator('#table-users tr', { hasText: 'sara' });
  assert.equal(await sara.locator('.user-key').getAttribute('title'), 'Backup password issued');
  assert.match(await sara.innerText(), /cashier/);
  const [, stored] = await allRecords(page, 'users');
  assert.equal(stored.backupPassword, backup);
  assert.notEqual(stored.password, 'till-pass');

  await signInAs(page, 'sara', 'till-pass');
  await page.click('.menu-item[data-view="trash"]');
  await waitToast(page, 'Access Denied');
  assert.equal(await page.locator('#view-trash.active').count(), 0);
  assert.equal(await page.locator('#view-pos.active').count(), 1);
});

test('Tax Settings: the notice while the module is off; groups, assignment and the in-use guard once it is on', async () => {
  const page = await ownerPage();
  await putRecords(page, { customers: [CUSTOMER] });
  await menu(page, 'tax');
  await page.locator('#view-tax .tax-soon', { hasText: 'Beyond Billing. Smarter Tax Management.' }).waitFor();
  assert.equal(await page.locator('#tax-mode-select').count(), 0);

  await page.evaluate(() => window.setTaxEnabled(true));
  await menu(page, 'pos');
  await menu(page, 'tax');
  const groups = page.locator('#table-tax-groups tbody tr');
  await groups.first().waitFor();
  assert.deepEqual(await groups.locator('td:first-child').allInnerTexts(), ['Tax Group 2.5%', 'Tax Group 0.5%']);
  await page.selectOption('#tax-mode-select', 'exclusive');
  await page.locator('#tax-mode-desc', { hasText: 'Excluding Tax: Tax is added after desired price.' }).waitFor();

  await page.click('[data-tax-act="add"]');
  await page.fill('#tg-name', 'GST');
  await page.fill('#tg-rate', '-1');
  await page.click('#tax-group-form button[type="submit"]');
  await waitToast(page, 'Please enter valid tax group details.');
  await page.fill('#tg-rate', '17');
  await page.click('#tax-group-form button[type="submit"]');
  await waitToast(page, 'Tax group saved successfully');
  const gst = page.locator('#table-tax-groups tr', { hasText: 'GST' });
  await gst.locator('[data-tax-act="assign"]').click();
  await page.fill('#tax-assign-search', 'bazaar');
  await page.check('#tax-assign-list input[value="5"]');
  await page.click('#tax-assign-form button[type="submit"]');
  await waitToast(page, 'Tax group assignments updated. Changed: 1 customer(s).');
  assert.match(await gst.innerText(), /1 customer\(s\)/);
  await gst.locator('[data-tax-act="delete"]').click();
  await waitToast(page, 'This tax group is currently assigned. Reassign them first before deleting.');

  const [settings] = await allRecords(page, 'settings');
  const saved = settings.taxGroups.find((g) => g.name === 'GST');
  assert.deepEqual([settings.taxMode, saved.rate], ['exclusive', 17]);
  assert.equal((await allRecords(page, 'customers'))[0].taxGroupId, saved.id);
});
