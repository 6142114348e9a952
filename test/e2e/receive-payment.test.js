// "Receive Payment" on a customer in a real browser: the new balance shown
// while typing, an amount above the balance refused, the payment stored as
// the directory's payment record, and its receipt printed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, getRecord, putRecords, waitToast } from '../support/app-page.js';

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, {
    customers: [{ id: 5, name: 'Corner Shop', outletName: 'Main Bazaar', balance: 1000, creditLedger: [] }],
  });
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
  });
});
after(() => stopHostAndBrowser({ host, browser }));

test('a payment of 400 on a balance of 1000 leaves 600 and prints its receipt', async () => {
  await page.click('.menu-item[data-view="customers"]');
  const row = page.locator('tr[data-customer-id="5"]');
  await row.locator('[data-cust-menu]').click();
  await row.locator('[data-cust-act="pay"]').click();
  await page.locator('#receive-payment-form').waitFor();
  await page.fill('#rp-amount', '1200');
  await page.click('#rp-save');
  await waitToast(page, 'The payment cannot be more than the balance of 1000.00.');
  assert.equal((await getRecord(page, 'customers', 5)).balance, 1000);

  await page.fill('#rp-amount', '400');
  await page.locator('#rp-new-balance', { hasText: '600.00' }).waitFor();
  await page.selectOption('#rp-method', 'Digital');
  await page.click('#rp-save');
  await waitToast(page, 'Payment received');
  await page.waitForFunction(() => window.__printed.length === 1);

  const c = await getRecord(page, 'customers', 5);
  assert.equal(c.balance, 600);
  const [entry] = c.creditAdjustments;
  assert.deepEqual(
    [entry.type, entry.adjustment, entry.oldBalance, entry.newBalance, entry.paymentMethod, entry.source],
    ['manual_credit_payment', -400, 1000, 600, 'Digital', 'customer_directory'],
  );
  const [receipt] = await page.evaluate(() => window.__printed);
  for (const part of ['PAYMENT RECEIPT', 'Corner Shop', '400.00', '1000.00', '600.00', 'Digital', 'owner'])
    assert.ok(receipt.includes(part), `the receipt holds ${part}:\n${receipt}`);
  await row.locator('.cust-bal-owed', { hasText: '600.00' }).waitFor();
});
