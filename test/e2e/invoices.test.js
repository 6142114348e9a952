// The invoices and drafts register in a real browser against the host's
// browser mode: a credit sale found by customer, paid off in two payments,
// reprinted; a sale reversed from its row menu; a draft resumed and sold; a
// free-text search paged once its count is in; a cashier without the edit button.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  allRecords,
  getRecord,
  openAsNewOwner,
  putRecords,
  saleSettled,
  switchUser,
  waitToast,
} from '../support/app-page.js';
import { PLAIN_TEA as TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const SHOP = { id: 7, name: 'Corner Shop', outletName: 'Main Rd', balance: 0, totalTrades: 0, creditLimit: 0 };
const OTHER = { id: 8, name: 'Other Store', outletName: 'Market', balance: 0, totalTrades: 0, creditLimit: 0 };

// A sale as the POS commit writes it: one carton of tea.
const saleScript = async ({ customerId, paymentMethod, paid }) => {
  const total = 1200;
  const credit = paymentMethod === 'Credit' ? total - paid : 0;
  const record = {
    date: new Date().toISOString(),
    customerId,
    items: [{ product: window.productsList.find((p) => p.id === 1), ctn: 1, pcs: 0 }],
    totalPayable: total,
    tenderedAmount: paymentMethod === 'Credit' ? paid : total,
    tenderedMethod: 'Cash',
    creditAdded: credit,
    originalCreditAdded: credit,
    paymentMethod,
    status: credit > 0 ? 'Unpaid / Partial' : 'Paid',
    isReversed: false,
    taxMode: 'disabled',
    sidePayments: [],
    freePiecesApplied: [],
    user: 'owner',
    userName: 'OWN',
  };
  const r = await window.zavCommitSale({
    saleRecord: record,
    stockDeltas: [[1, 12]],
    editLogs: [],
    paymentMethod,
    creditAdded: credit,
    tenderedAmount: record.tenderedAmount,
    totalPayable: total,
  });
  window.zavAfterSaleCommit(r);
  return r.saleId;
};

async function openApp() {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA], customers: [SHOP, OTHER] });
  await page.evaluate(async () => {
    await window.refreshAllData();
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
  });
  return page;
}

const openRegister = (page) => page.click('.menu-item[data-view="invoices"]');
const row = (page, id) => page.locator(`#table-invoice-history tr[data-invoice="${id}"]`);
const rowIds = (page) =>
  page.$$eval('#table-invoice-history tbody tr[data-invoice]', (rows) => rows.map((r) => Number(r.dataset.invoice)));

async function menuAction(page, id, label) {
  await row(page, id).locator('[data-inv-act="more"]').click();
  await row(page, id).locator('.inv-menu button', { hasText: label }).click();
}

async function search(page, text) {
  await page.fill('#invoice-search-input', text);
  await page.click('#inv-filter-btn');
}

async function payOnScreen(page, id, amount) {
  await menuAction(page, id, 'Clear Credit');
  await page.locator('#receive-payment-form').waitFor();
  await page.fill('#pay-amount', String(amount));
  await page.selectOption('#pay-method', 'Cash');
  await page.click('#receive-payment-form button[type="submit"]');
}

describe('the invoices register', () => {
  test('a credit sale found by customer, paid in two payments, reprinted; a sale reversed', async () => {
    const page = await openApp();
    const credit = await page.evaluate(saleScript, { customerId: 7, paymentMethod: 'Credit', paid: 200 });
    const cash = await page.evaluate(saleScript, { customerId: 7, paymentMethod: 'Cash', paid: 0 });
    await page.evaluate(saleScript, { customerId: 8, paymentMethod: 'Cash', paid: 0 });
    assert.equal((await getRecord(page, 'customers', 7)).balance, 1000);

    await openRegister(page);
    await search(page, 'cust-7');
    await page.waitForFunction(() => document.querySelectorAll('#table-invoice-history tr[data-invoice]').length === 2);
    assert.deepEqual(await rowIds(page), [cash, credit]);
    await row(page, credit).locator('.inv-badge-credit', { hasText: 'Credit' }).waitFor();
    assert.equal(
      await row(page, credit).locator('[data-inv-act="edit"]').count(),
      0,
      'a credit invoice is not editable',
    );

    // Too much first: refused, the form stays, nothing written.
    await payOnScreen(page, credit, 1500);
    await waitToast(page, 'Payment must be between 0 and 1000.00.');
    assert.equal(await page.locator('#receive-payment-form').isVisible(), true);
    assert.equal((await getRecord(page, 'sales', credit)).sidePayments.length, 0);
    await page.click('#receive-payment-form [data-inv-act="close-modal"]');

    await payOnScreen(page, credit, 400);
    await waitToast(page, `Payment of 400.00 recorded for Invoice ZAV-${credit}.`);
    let shop = await getRecord(page, 'customers', 7);
    assert.deepEqual([shop.balance, shop.creditLedger.map((e) => e.invoiceId)], [600, [`ZAV-${credit}`]]);
    assert.equal(shop.creditAdjustments.at(-1).adjustment, -400);
    await row(page, credit).locator('.inv-status-due', { hasText: 'Unpaid / Partial' }).waitFor();

    await payOnScreen(page, credit, 600);
    await waitToast(page, `Payment of 600.00 recorded for Invoice ZAV-${credit}.`);
    shop = await getRecord(page, 'customers', 7);
    assert.deepEqual([shop.balance, shop.creditLedger], [0, []]);
    const paid = await getRecord(page, 'sales', credit);
    assert.deepEqual(
      [paid.status, paid.creditAdded, paid.tenderedAmount, paid.sidePayments.map((p) => p.amount)],
      ['Paid', 0, 1200, [400, 600]],
    );
    await row(page, credit).locator('.inv-status-paid', { hasText: 'Paid' }).waitFor();

    await menuAction(page, credit, 'Payments');
    await page.locator('#modal-body', { hasText: `Invoice: ZAV-${credit} | Status: Paid` }).waitFor();
    assert.equal(await page.locator('#modal-body .inv-payments tbody tr').count(), 2);
    await page.click('#modal-body [data-inv-act="close-modal"]');

    await row(page, credit).locator('[data-inv-act="print"]').click();
    await page.waitForFunction(() => window.__printed.length === 1);
    assert.match(await page.evaluate(() => window.__printed[0]), /Tea/);

    // Paid off, it stays locked: no Reverse in its menu.
    await row(page, credit).locator('[data-inv-act="more"]').click();
    assert.equal(await row(page, credit).locator('.inv-menu button', { hasText: 'Reverse' }).count(), 0);
    await row(page, credit).locator('[data-inv-act="more"]').click();

    // Its menu's "Create Credit Note" opens the return from this invoice.
    await menuAction(page, credit, 'Create Credit Note');
    await page.locator('#modal-body #cn-split-cash').waitFor();
    assert.match(await page.textContent('#modal-body'), new RegExp(`ZAV-${credit}\\b`));
    await page.click('#modal .modal-close');
    await page.locator('#modal-body #cn-split-cash').waitFor({ state: 'hidden' });

    await menuAction(page, cash, 'Reverse');
    await page.click('#rw-proceed');
    await waitToast(page, `Invoice ZAV-${cash} successfully reversed!`);
    await row(page, cash).locator('.inv-reversed', { hasText: '(REVERSED)' }).waitFor();
    assert.equal((await getRecord(page, 'products', 1)).stock, 60 - 36 + 12, 'the carton is back');
    shop = await getRecord(page, 'customers', 7);
    assert.deepEqual([shop.balance, shop.totalTrades], [0, 1200]);
    const logs = await allRecords(page, 'inventory_logs');
    assert.deepEqual(
      logs.map((l) => [l.product, l.qtyChange]),
      [['Tea', 12]],
    );

    // Reversing it again from the console is refused and changes nothing.
    await page.evaluate((id) => {
      window.reverseInvoice(id); // it waits for the answer below
    }, cash);
    await page.click('#rw-proceed');
    await waitToast(page, 'Invoice not found or already reversed.');
    assert.equal((await getRecord(page, 'products', 1)).stock, 36);
    await page.context().close();
  });

  test('a draft is resumed from the register and sold; the sale removes it', async () => {
    const page = await openApp();
    await page.evaluate(async () => {
      await window.dbTx('drafts', 'readwrite', (s) =>
        s.add({
          date: new Date().toISOString(),
          customerId: 7,
          items: [{ product: window.productsList[0], ctn: 2, pcs: 3 }],
          paymentMethod: 'Digital',
          saleType: 'Sale at Store',
          priceMode: 'NORMAL',
        }),
      );
    });
    await openRegister(page);
    const draftRow = page.locator('#table-drafts tr[data-draft]');
    await draftRow.waitFor();
    assert.match(await draftRow.innerText(), /DRAFT-1\s+\S+\s+CUST-7\s+1 Items/);
    await draftRow.locator('[data-inv-act="load"]').click();
    await page.locator('#view-pos.active').waitFor();
    assert.deepEqual(await page.evaluate(() => window.cart.map((l) => [l.product.name, l.ctn, l.pcs])), [
      ['Tea', 2, 3],
    ]);
    assert.equal(await page.inputValue('#pos-payment-method'), 'Digital');
    assert.match(await page.inputValue('#pos-customer-search'), /^CUST-7 \| Corner Shop \(Main Rd\)/);
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.customerId, sale.paymentMethod, sale.totalPayable], [7, 'Digital', 2700]);
    assert.equal((await allRecords(page, 'drafts')).length, 0);
    await openRegister(page);
    await page.locator('#table-drafts', { hasText: 'No pending drafts' }).waitFor();
    await row(page, sale.id).waitFor();
    await page.context().close();
  });

  test('a cashier sees no edit button and is refused an edit', async () => {
    const page = await openApp();
    const id = await page.evaluate(saleScript, { customerId: null, paymentMethod: 'Cash', paid: 0 });
    await openRegister(page);
    await row(page, id).locator('[data-inv-act="edit"]').waitFor();
    await switchUser(page, { id: 2, username: 'cash1', password: 'cash1-pass', role: 'cashier' });
    await openRegister(page);
    await page.waitForFunction(
      (i) => !document.querySelector(`#table-invoice-history tr[data-invoice="${i}"] [data-inv-act="edit"]`),
      id,
    );
    await row(page, id).locator('[data-inv-act="print"]').waitFor();
    await page.evaluate((i) => window.editPrintedInvoice(i), id);
    await waitToast(page, '⛔ Access Denied: Only admin users can edit printed invoices.');
    assert.equal(await page.evaluate(() => window.activeEditingInvoiceId), null);
    await page.context().close();
  });

  test('a payment on the account settles the oldest credit invoice first', async () => {
    const page = await openApp();
    const older = await page.evaluate(saleScript, { customerId: 7, paymentMethod: 'Credit', paid: 0 });
    const newer = await page.evaluate(saleScript, { customerId: 7, paymentMethod: 'Credit', paid: 0 });
    // 1400 of the 2400 paid in the customer directory.
    await page.click('.menu-item[data-view="customers"]');
    const customer = page.locator('#table-customers tbody tr', { hasText: 'Corner Shop' });
    await customer.locator('[data-cust-menu]').click();
    await customer.locator('.menu-list button', { hasText: 'Edit Credit / Limit' }).click();
    await page.fill('#cc-new', '1000');
    await page.click('#cc-save');
    await waitToast(page, 'Customer updated');

    await openRegister(page);
    await search(page, 'cust-7');
    await row(page, older).locator('.inv-status-paid', { hasText: 'Settled on Account' }).waitFor();
    assert.match(await row(page, newer).innerText(), /Unpaid \/ Partial \(\S* ?200\.00 paid on account\)/);
    await menuAction(page, older, 'Clear Credit');
    await waitToast(page, `Invoice ZAV-${older} is settled on account`);
    await menuAction(page, newer, 'Clear Credit');
    await page.locator('#receive-payment-form').waitFor();
    assert.equal(await page.inputValue('#pay-amount'), '1000.00');
    // Nothing stored changed: the invoices still carry what they owed at sale time.
    const stored = await allRecords(page, 'sales');
    assert.deepEqual(
      stored.map((x) => [x.creditAdded, x.status]),
      [
        [1200, 'Unpaid / Partial'],
        [1200, 'Unpaid / Partial'],
      ],
    );
    await page.context().close();
  });

  test('a free-text search shows its first page, then the pager with the full count', async () => {
    const page = await openApp();
    await page.evaluate(async () => {
      const start = Date.UTC(2026, 0, 1);
      await window.dbTx('sales', 'readwrite', (s) => {
        for (let id = 1; id <= 300; id++) {
          s.put({
            id,
            date: new Date(start + id * 60000).toISOString(),
            customerId: null,
            items: [],
            totalPayable: 100,
            paymentMethod: 'Cash',
            status: 'Paid',
            userName: 'OWN',
          });
        }
      });
    });
    await openRegister(page);
    // "v-1" is in 1, 10..19 and 100..199: 111 invoices, the newest 199.
    await search(page, 'v-1');
    await page.waitForFunction(() => document.querySelector('#table-invoice-history tr[data-invoice="150"]'));
    const shown = await rowIds(page);
    assert.deepEqual([shown.length, shown[0], shown[49]], [50, 199, 150]);
    await page
      .locator('#invoice-pagination-controls .pager-info', { hasText: 'Page 1 of 3 | 111 record(s)' })
      .waitFor();
    await page.click('#invoice-pagination-controls .pager-btn:text-is("3")');
    await page.waitForFunction(() => document.querySelector('#table-invoice-history tr[data-invoice="1"]'));
    assert.deepEqual((await rowIds(page)).slice(-3), [11, 10, 1]);
  });
});
