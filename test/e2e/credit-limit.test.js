// A credit sale above the customer's limit in a real browser: an
// administrator may override it; a cashier is refused with the limit and
// the balance unless an administrator approves that one sale in the dialog.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  addUserOnScreen,
  allRecords,
  openAsNewOwner,
  OWNER,
  putRecords,
  saleSettled,
  signInAs,
} from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  // 400 owed of a 500 limit: any credit sale of 2 pieces (200) goes over it.
  await putRecords(page, {
    products: [TEA],
    customers: [{ id: 5, name: 'Corner Shop', balance: 400, creditLimit: 500, creditLedger: [] }],
  });
  await addUserOnScreen(page, { username: 'sara', password: 'till-pass', role: 'cashier' });
});
after(() => stopHostAndBrowser({ host, browser }));

async function creditSaleOfTwo() {
  await page.click('.menu-item[data-view="pos"]');
  await page.fill('#pos-customer-search', 'Corner');
  await page.locator('#pos-customer-list .dd-item', { hasText: 'Corner Shop' }).first().waitFor();
  await page.press('#pos-customer-search', 'ArrowDown');
  await page.press('#pos-customer-search', 'Enter');
  await page.fill('#pos-search', TEA.barcode);
  await page.press('#pos-search', 'Enter');
  const pcs = page.locator('.cart-item', { hasText: 'Tea' }).locator('.ci-pcs');
  await pcs.fill('2');
  await pcs.press('Enter');
  await page.selectOption('#pos-payment-method', 'Credit');
  await page.click('#btn-complete-sale');
}

const sales = () => allRecords(page, 'sales');
const saleDone = () => saleSettled(page);

test('a cashier is refused above the limit; an administrator typing their password approves that sale', async () => {
  await signInAs(page, 'sara', 'till-pass');
  await creditSaleOfTwo();
  const dialog = page.locator('#credit-approval-form');
  await dialog.waitFor();
  const text = await dialog.locator('.credit-approval-text').innerText();
  assert.match(text, /Limit: .?500\.00/);
  assert.match(text, /Balance: .?400\.00/);
  assert.match(text, /Projected Balance: .?600\.00/);
  assert.match(text, /Only an administrator can approve a sale above the credit limit\./);
  await page.click('#ca-cancel');
  await page.locator('#modal.show').waitFor({ state: 'hidden' });
  assert.deepEqual(await sales(), [], 'refused: nothing sold');

  await page.click('#btn-complete-sale');
  await dialog.waitFor();
  // The cashier's own password approves nothing, nor a wrong one for the owner.
  for (const [user, pass] of [
    ['sara', 'till-pass'],
    [OWNER.username, 'wrong'],
  ]) {
    await page.fill('#ca-username', user);
    await page.fill('#ca-password', pass);
    await page.click('#ca-approve');
    await page.locator('#ca-message', { hasText: 'Not approved' }).waitFor();
    await page.locator('#ca-message').evaluate((el) => (el.textContent = ''));
  }
  assert.deepEqual(await sales(), []);
  await page.fill('#ca-username', OWNER.username);
  await page.fill('#ca-password', OWNER.password);
  await page.click('#ca-approve');
  await saleDone();
  const [sale] = await sales();
  assert.deepEqual([sale.customerId, sale.creditAdded, sale.user], [5, 200, 'sara']);
});

test('an administrator overrides the limit at the till', async () => {
  await signInAs(page, OWNER.username, OWNER.password);
  await creditSaleOfTwo();
  await page.locator('#red-warning-modal.show', { hasText: 'CREDIT LIMIT EXCEEDED' }).waitFor();
  assert.match(await page.innerText('#red-warning-modal'), /Override\?/);
  await page.click('#rw-proceed');
  await saleDone();
  const all = await sales();
  assert.equal(all.length, 2);
  assert.deepEqual([all[1].creditAdded, all[1].user], [200, OWNER.username]);
});
