// Customers and suppliers through the screens of a real browser against
// browser mode: a customer with a credit limit sells on credit at the POS,
// pays part in the directory and gets a printed statement; a supplier is
// restocked from and shows its purchases; statements and invoices are shared
// to WhatsApp through the host's link route, which a recorder stands in for.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { recordTabLinks } from '../support/tab-links.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { allRecords, createOwner, getRecord, saleSettled, waitToast } from '../support/app-page.js';
import { PLAIN_TEA } from '../support/catalog.js';

let host;
let browser;
let page;
let links;

const TEA = { ...PLAIN_TEA, supplierName: 'N/A' };
const PHONE = '03001234567';

before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  page = await newPage(browser);
  links = await recordTabLinks(page.context());
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await createOwner(page);
  await page.evaluate(async (p) => {
    await window.dbTx('products', 'readwrite', (s) => s.put(p));
    // The printed page is read where the print dialog would open.
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
  }, TEA);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const menu = (view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);
const modalGone = () => page.locator('#modal.show').waitFor({ state: 'hidden' });
const customerRow = (name) => page.locator('#table-customers tbody tr', { hasText: name });
async function rowAction(name, label) {
  const row = customerRow(name);
  await row.locator('[data-cust-menu]').click();
  await row.locator('.menu-list button', { hasText: label }).click();
}
async function fill(fields) {
  for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, String(value));
}

describe('customers from the screens', () => {
  test('a customer with a credit limit and a self-order password; bad amounts are refused', async () => {
    await menu('customers');
    await page.locator('#table-customers', { hasText: 'No customers found' }).waitFor();
    await page.click('#btn-add-customer');
    await page.locator('#customer-form', { hasText: 'Add New Customer' }).waitFor();
    await fill({
      'c-name': 'Ali & Sons',
      'c-outlet': 'Main <Bazaar>',
      'c-phone': PHONE,
      'c-area': 'North',
      'c-limit': 'lots',
    });
    assert.equal(await page.getAttribute('#c-so-pass', 'type'), 'password');
    await page.click('#c-save');
    await waitToast(page, 'Credit Limit must be a number.');
    await fill({ 'c-limit': '5000', 'c-disc': '150' });
    await page.click('#c-save');
    await waitToast(page, 'Auto Discount % must be between 0 and 100.');
    assert.equal((await allRecords(page, 'customers')).length, 0, 'nothing saved while refused');

    await fill({ 'c-disc': '0', 'c-so-pass': 'tiger-42' });
    await page.click('#c-save');
    await waitToast(page, 'Customer saved successfully');
    await modalGone();
    const [c] = await allRecords(page, 'customers');
    assert.deepEqual(
      [c.name, c.outletName, c.creditLimit, c.balance, c.totalTrades, c.soPassword],
      ['Ali & Sons', 'Main <Bazaar>', 5000, 0, 0, 'tiger-42'],
    );
    const row = await customerRow('Ali & Sons').innerText();
    assert.match(row, /000001/);
    assert.match(row, /Main <Bazaar>/);
    assert.match(row, /\bSO\b/);
    assert.match(row, /5000\.00/);
    assert.doesNotMatch(await page.locator('#view-customers').innerText(), /tiger-42/);
  });

  test('sold on credit at the POS, then paid in part in the directory', async () => {
    await menu('pos');
    await page.fill('#pos-customer-search', 'Ali');
    await page.locator('#pos-customer-list .dd-item', { hasText: 'Ali & Sons' }).first().waitFor();
    await page.press('#pos-customer-search', 'ArrowDown');
    await page.press('#pos-customer-search', 'Enter');
    await page.fill('#pos-search', 'TEA-1');
    await page.press('#pos-search', 'Enter');
    const ctn = page.locator('.cart-item', { hasText: 'Tea' }).locator('.ci-ctn');
    await ctn.fill('1');
    await ctn.press('Enter'); // 1 carton + the piece scanned: 1300
    await page.selectOption('#pos-payment-method', 'Credit');
    await page.fill('#pos-tendered-amount', '300');
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.totalPayable, sale.tenderedAmount, sale.creditAdded], [1300, 300, 1000]);
    assert.equal((await getRecord(page, 'customers', 1)).balance, 1000);

    await menu('customers');
    await customerRow('Ali & Sons').locator('.cust-bal-owed', { hasText: '1000.00' }).waitFor();
    await rowAction('Ali & Sons', 'Edit Credit / Limit');
    await page.locator('#customer-credit-form').waitFor();
    await fill({ 'cc-new': '-5' });
    await page.click('#cc-save');
    await waitToast(page, 'a payment cannot exceed the balance');
    assert.equal((await getRecord(page, 'customers', 1)).balance, 1000);

    // A write that fails at the storage limit leaves the customer as it was, and says so.
    await fill({ 'cc-new': '500' });
    await page.evaluate(() => window.zavDbFault('full'));
    await page.click('#cc-save');
    await waitToast(page, 'Customer not updated');
    const kept = await getRecord(page, 'customers', 1);
    assert.deepEqual([kept.balance, kept.creditAdjustments, kept.creditLedger.length], [1000, [], 1]);

    await fill({ 'cc-new': '600', 'cc-note': 'cash at shop' });
    await page.locator('#cc-preview', { hasText: 'DECREASE by  400.00 (Payment)' }).waitFor();
    await page.click('#cc-save');
    await waitToast(page, 'Customer updated');
    await modalGone();
    const c = await getRecord(page, 'customers', 1);
    assert.equal(c.balance, 600);
    assert.deepEqual(
      c.creditAdjustments.map((a) => [
        a.type,
        a.oldBalance,
        a.newBalance,
        a.adjustment,
        a.paymentMethod,
        a.note,
        a.editedBy,
      ]),
      [['manual_credit_payment', 1000, 600, -400, 'Cash', 'cash at shop', 'owner']],
    );

    await rowAction('Ali & Sons', 'Side Pay History');
    const history = await page.locator('#cust-history').innerText();
    assert.match(history, /cash at shop/);
    assert.match(history, /Total: 1 \| Net: -400\.00/);
    await page.click('#ch-close');
    await modalGone();

    assert.equal(await customerRow('Ali & Sons').locator('button', { hasText: 'Delete (Locked)' }).isDisabled(), true);
  });

  test('the printed statement shows the figures worked by hand', async () => {
    await rowAction('Ali & Sons', 'Print Statement');
    await page.locator('#statement-options', { hasText: 'Customer Statement Options' }).waitFor();
    const before = await page.evaluate(() => window.__printed.length);
    await page.click('#st-generate');
    await page.waitForFunction((n) => window.__printed.length > n, before);
    const printed = await page.evaluate(() => window.__printed.at(-1));
    assert.match(printed, /ACCOUNT STATEMENT/);
    assert.match(printed, /BALANCE YOU OWE \(as of today\)\s+600\.00/);
    assert.match(printed, /Ali & Sons • Main <Bazaar> • 03001234567 • North/);
    assert.match(printed, /Invoices: 1 totalling 1300\.00/);
    // The 400 paid in the directory settles part of the invoice: it still owes what the balance holds.
    assert.match(printed, /Still owed on these invoices: 600\.00/);
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('#printable-invoice .stmt-table tbody tr')].map((tr) =>
        [...tr.cells].map((td) => td.innerText.trim()),
      ),
    );
    assert.deepEqual(
      rows.map((r) => [r[1], r[3], r[4], r[5]]),
      [
        ['ZAV-1', '+1000.00', '1000.00', 'PENDING'],
        ['ADJ', '−400.00', '600.00', 'PAYMENT'],
      ],
    );
    assert.match(rows[0][2], /Total bill: 1300\.00 • Paid at counter: 300\.00/);
  });

  test('the statement and an invoice go to WhatsApp with no phone number', async () => {
    await rowAction('Ali & Sons', 'Share WhatsApp');
    // One link at a time: the statement's reads take longer than the invoice's.
    await links.wait(1);
    await page.evaluate(() => window.shareInvoiceWhatsApp(1));
    const [statement, invoice] = (await links.wait(2)).map((u) => new URL(u));
    assert.equal(page.context().pages().length, 3, 'each opened in a tab of its own');
    for (const url of [statement, invoice]) {
      assert.equal(url.origin + url.pathname, 'https://wa.me/');
      assert.deepEqual([...url.searchParams.keys()], ['text']);
      assert.doesNotMatch(url.href, new RegExp(PHONE));
    }
    // A blocked pop-up gets a button to the same address, which opens it the same way.
    await page.evaluate(() => {
      window.__open = window.open;
      window.open = () => null;
      window.openWhatsAppLink('Hello & bye');
      window.open = window.__open;
    });
    await page.locator('#whatsapp-blocked', { hasText: 'Your browser blocked the automatic WhatsApp popup' }).waitFor();
    await page.click('#wa-open');
    assert.equal((await links.wait(3))[2], 'https://wa.me/?text=Hello%20%26%20bye');
    const text = statement.searchParams.get('text');
    assert.match(
      text,
      /^\*ACCOUNT STATEMENT\*\n━{15}\n🏪 \*ZAV ENTERPRISES\*\n👤 Customer: Ali & Sons\n🏬 Outlet: Main <Bazaar>\n/,
    );
    assert.match(text, /• Total Invoices: 1\n/);
    assert.match(text, /💰 \*Outstanding Balance: {2}600\.00\*\n🛡️ Credit Limit: {2}5000\.00\n/);
    const inv = invoice.searchParams.get('text');
    assert.match(inv, /^\*INVOICE ZAV-1\*\n/);
    assert.match(inv, /👤 Customer: Ali & Sons \(Main <Bazaar>\)\n/);
    assert.match(inv, /\n1\. Tea — 1 CTN \+ 1 PCS\n/);
    assert.match(inv, /💰 \*Total: {2}1300\.00\*\n💳 Payment: Credit\n📌 Status: Unpaid \/ Partial\n/);
  });
});

describe('a customer without a self-order password', () => {
  test('is saved, with self orders off', async () => {
    await menu('customers');
    await page.click('#btn-add-customer');
    await fill({ 'c-name': 'Quiet Corner' });
    await page.click('#c-save');
    await waitToast(page, 'Customer saved successfully');
    await modalGone();
    const quiet = (await allRecords(page, 'customers')).find((c) => c.name === 'Quiet Corner');
    assert.equal(quiet.soPassword, '');
    assert.match(await customerRow('Quiet Corner').innerText(), /No SO/);
  });
});

describe('suppliers from the screens', () => {
  test('a supplier is added once, restocked from and shows its purchases', async () => {
    await menu('suppliers');
    await page.locator('#table-suppliers', { hasText: 'No suppliers found' }).waitFor();
    for (const expected of ['Supplier saved successfully', 'already exists']) {
      await page.click('#btn-add-supplier');
      await fill({ 's-name': 'Fresh Farms', 's-company': 'FF Ltd', 's-phone': '042-111' });
      await page.click('#s-save');
      await waitToast(page, expected);
    }
    await page.click('#s-cancel');
    await modalGone();
    assert.equal((await allRecords(page, 'suppliers')).length, 1);

    await menu('inventory');
    await page.click('#btn-stock-adjust');
    await page.locator('#stock-adjust-form').waitFor();
    await page.fill('#adj-product-search', 'Tea');
    await page.locator('#adj-product-list .dd-item', { hasText: 'Tea' }).first().waitFor();
    await page.press('#adj-product-search', 'ArrowDown');
    await page.press('#adj-product-search', 'Enter');
    await page.fill('#adj-supp-search', 'Fresh');
    await page.locator('#adj-supp-list .dd-item', { hasText: 'Fresh Farms' }).first().click();
    await page.fill('#adj-ctn', '2');
    await page.fill('#adj-pcs', '6');
    await page.click('#stock-adjust-form button[type="submit"]');
    await waitToast(page, 'New Total Stock');
    await modalGone();

    await menu('suppliers');
    const row = page.locator('#table-suppliers tbody tr', { hasText: 'Fresh Farms' });
    await row.locator('[data-supp-menu]').click();
    await row.locator('button', { hasText: 'View Purchases' }).click();
    await page.locator('#supplier-purchases', { hasText: 'Purchase History: Fresh Farms' }).waitFor();
    const line = page.locator('#table-supplier-purchases tbody tr', { hasText: 'Tea' });
    await line.waitFor();
    assert.match(await line.innerText(), /2 CTN \+ 6 PCS\s+2400\.00/);
    const summary = await page.locator('#sp-summary').innerText();
    assert.match(summary, /Tea: 2 CTN \+ 6 PCS \| Cost: 2400\.00/);
    assert.match(summary, /Grand Total: 2 CTN \+ 6 PCS \| Total Cost: 2400\.00/);
    assert.match(summary, /Period: All Time/);

    await page.click('#sp-close');
    await modalGone();
    await row.locator('[data-supp-menu]').click();
    await row.locator('button', { hasText: 'Delete' }).click();
    await page.click('#rw-proceed');
    await waitToast(page, 'Supplier moved to trash bin!');
    const [bin] = await allRecords(page, 'trash');
    assert.deepEqual([bin.type, bin.data.name, bin.deletedBy], ['suppliers', 'Fresh Farms', 'owner']);
    assert.equal((await allRecords(page, 'suppliers')).length, 0);
  });
});
