// Credit notes in a real browser against the host's browser mode: a credit
// invoice made on the POS and returned in two goes from the credit notes
// screen, a third return refused, an independent credit note from the POS
// refunded in cash, and the register finding and reprinting them.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { allRecords, getRecord, openAsNewOwner, putRecords, saleSettled, waitToast } from '../support/app-page.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

// No discounts: desired = base, so a piece costs its base price.
const product = (id, name, sku, ppc, price, stock) => ({
  id,
  name,
  category: 'Shop',
  barcode: '',
  barcodes: [],
  sku,
  piecesPerCarton: ppc,
  costPrice: price / 2,
  basePricePiece: price,
  desiredPriceCarton: price * ppc,
  desiredPricePiece: price,
  minStock: 0,
  stock,
  batches: [{ qty: stock, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }],
});
const TEA = product(1, 'Tea', 'TEA-1', 12, 100, 60);
const SOAP = product(2, 'Soap', 'SOAP-6', 6, 50, 10);
const JAM = product(3, 'Jam', 'JAM-1', 6, 20, 30);
const SHOP = { id: 7, name: 'Corner Shop', balance: 0, totalTrades: 0, creditLimit: 0, creditLedger: [] };

async function openApp() {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA, SOAP, JAM], customers: [SHOP] });
  await page.evaluate(async () => {
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
    await window.renderPOS();
  });
  return page;
}

const menu = (page, view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);

async function addLine(page, sku, name, ctn, pcs) {
  await page.fill('#pos-search', sku);
  await page.press('#pos-search', 'Enter');
  for (const [field, v] of [
    ['.ci-ctn', ctn],
    ['.ci-pcs', pcs],
  ]) {
    const input = page.locator('.cart-item', { hasText: name }).locator(field);
    await input.fill(String(v));
    await input.press('Enter');
  }
}

async function confirm(page) {
  await page.locator('#red-warning-modal.show').waitFor();
  await page.click('#rw-proceed');
}

async function openReturn(page, number) {
  await menu(page, 'credit-notes');
  await page.click('#btn-return-from-invoice');
  await page.fill('#cn-invoice-number', number);
  await page.press('#cn-invoice-number', 'Enter');
}

async function returnQty(page, quantities) {
  await page.locator('#cn-return-dialog').waitFor();
  for (const [name, qty] of Object.entries(quantities)) {
    await page.fill(`#cn-return-dialog input[aria-label="Credit Qty ${name}"]`, String(qty));
  }
}

const balance = async (page) => (await getRecord(page, 'customers', 7)).balance;
const stock = async (page, id) => (await getRecord(page, 'products', id)).stock;
const rows = (page) => page.locator('#table-credit-notes tbody tr[data-cn-id]');

describe('credit notes', () => {
  test('returns from a credit invoice, an independent cash refund, and the register', async () => {
    const page = await openApp();
    // A credit invoice of 3 lines: 2 cartons of Tea 2400, a carton of Soap 300, 3 Jam 60.
    await page.fill('#pos-customer-search', 'Corner Shop');
    await page.locator('#pos-customer-list .dd-item', { hasText: 'Corner Shop' }).first().waitFor();
    await page.press('#pos-customer-search', 'ArrowDown');
    await page.press('#pos-customer-search', 'Enter');
    await addLine(page, 'TEA-1', 'Tea', 2, 0);
    await addLine(page, 'SOAP-6', 'Soap', 1, 0);
    await addLine(page, 'JAM-1', 'Jam', 0, 3);
    await page.selectOption('#pos-payment-method', 'Credit');
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.id, sale.totalPayable, sale.items.length], [1, 2760, 3]);
    assert.equal(await balance(page), 2760);
    assert.equal(await stock(page, 1), 36);

    // First return: 10 pieces of Tea, settled by reducing the customer's credit.
    await openReturn(page, 'ZAV-1');
    await returnQty(page, { Tea: 10, Soap: 0, Jam: 0 });
    await page.locator('#cn-estimate-value', { hasText: '1000.00' }).waitFor();
    assert.equal(await page.isDisabled('#cn-save-btn'), true, 'nothing allocated yet');
    await page.click('[data-cn-act="credit"]');
    await page.click('#cn-save-btn');
    await confirm(page);
    await waitToast(page, 'Credit Note CN-000001 created successfully');
    assert.equal(await balance(page), 1760);
    const tea = await getRecord(page, 'products', 1);
    assert.deepEqual([tea.stock, tea.batches.map((b) => b.qty)], [46, [36, 10]]);
    const [log] = (await allRecords(page, 'inventory_logs')).filter((l) => l.type === 'CN_RETURN');
    assert.deepEqual([log.product, log.qtyChange, log.note], ['Tea', 10, 'Credit Note CN-000001 from Invoice ZAV-1']);

    // Second return: the rest of the Tea line (14 left) and the other two lines.
    await openReturn(page, 'ZAV-1');
    await page.locator('#cn-return-dialog', { hasText: 'Credited: 0 CTN + 10 PCS' }).waitFor();
    assert.equal(await page.inputValue('#cn-return-dialog input[aria-label="Credit Qty Tea"]'), '14');
    await returnQty(page, { Tea: 99 }); // more than is left: cut to 14
    await page.locator('#cn-estimate-value', { hasText: '1760.00' }).waitFor();
    await page.click('[data-cn-act="credit"]');
    await page.click('#cn-save-btn');
    await confirm(page);
    await waitToast(page, 'Credit Note CN-000002 created successfully');
    assert.equal(await balance(page), 0);
    assert.deepEqual([await stock(page, 1), await stock(page, 2), await stock(page, 3)], [60, 10, 30]);

    // Third attempt: nothing is left to return.
    await openReturn(page, 'ZAV-1');
    await waitToast(page, 'All items in this invoice have already been fully credited.');
    assert.equal((await allRecords(page, 'credit_notes')).length, 2);
    await page.click('[data-cn-pick="cancel"]');

    // An independent credit note from the POS, refunded in cash.
    await menu(page, 'pos');
    await page.click('#pos-cn-toggle');
    await addLine(page, 'JAM-1', 'Jam', 0, 2);
    await page.selectOption('#cn-settlement', 'Cash');
    await page.click('#btn-complete-sale');
    await confirm(page);
    await waitToast(page, 'Credit Note CN-000003 created successfully');
    const cn3 = await getRecord(page, 'credit_notes', 3);
    assert.deepEqual(
      [cn3.type, cn3.settlement, cn3.totalPayable, cn3.note],
      ['INDEPENDENT', 'Cash', 40, 'Independent Credit Note from POS'],
    );
    assert.equal(await stock(page, 3), 32);
    assert.equal(await balance(page), 0);

    // The register lists all three, finds by number and by type, and reprints.
    await menu(page, 'credit-notes');
    await page.waitForFunction(() => document.querySelectorAll('#table-credit-notes tr[data-cn-id]').length === 3);
    await page.fill('#cn-search-input', 'cn-000003');
    await page.waitForFunction(() => document.querySelectorAll('#table-credit-notes tr[data-cn-id]').length === 1);
    assert.match(
      await rows(page).first().innerText(),
      /CN-000003[\s\S]*Independent[\s\S]*-\s*40\.00[\s\S]*Cash Refund/,
    );
    await page.fill('#cn-search-input', 'zav-1');
    await page.waitForFunction(() => document.querySelectorAll('#table-credit-notes tr[data-cn-id]').length === 2);
    await page.fill('#cn-search-input', '');
    await page.selectOption('#cn-filter-type', 'INDEPENDENT');
    await page.waitForFunction(() => document.querySelectorAll('#table-credit-notes tr[data-cn-id]').length === 1);
    await page.selectOption('#cn-filter-type', 'FROM_INVOICE');
    await page.waitForFunction(() => document.querySelectorAll('#table-credit-notes tr[data-cn-id]').length === 2);
    assert.match(await rows(page).first().innerText(), /CN-000002[\s\S]*ZAV-1[\s\S]*💳/);
    // Printing at save time has finished; the reprint is one more document of CN-000002.
    await page.waitForFunction(() => window.__printed.some((t) => t.includes('CN-000003')));
    const before = await page.evaluate(() => window.__printed.filter((t) => t.includes('CN-000002')).length);
    await rows(page).first().locator('[data-cn-print]').click();
    await page.waitForFunction((n) => window.__printed.filter((t) => t.includes('CN-000002')).length > n, before);
    await page.context().close();
  });

  test('an unpaid credit invoice gives no cash back; a credit reduction and a payment of the rest leave it Paid', async () => {
    const page = await openApp();
    await sellOnCredit(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.totalPayable, sale.creditAdded, await balance(page)], [2400, 2400, 2400]);

    // The whole invoice back in cash: nothing was paid on it, so nothing may be refunded.
    await openReturn(page, 'ZAV-1');
    await page.locator('#cn-estimate-value', { hasText: '2400.00' }).waitFor();
    await page.locator('#cn-refund-left', { hasText: '0.00' }).waitFor();
    await page.click('[data-cn-act="cash"]');
    await page.locator('#cn-split-error', { hasText: /refund \(\S* ?2400\.00\).*ZAV-1.*\(\S* ?0\.00\)/ }).waitFor();
    await page.click('#cn-save-btn');
    await waitToast(page, 'REFUND BLOCKED');
    await page.click('#cn-return-dialog [data-cn-act="cancel"]');
    assert.deepEqual(await allRecords(page, 'credit_notes'), []);
    assert.deepEqual([await balance(page), await stock(page, 1)], [2400, 36]);

    // Ten pieces back against the debt: the invoice owes the rest, 1400.
    await openReturn(page, 'ZAV-1');
    await returnQty(page, { Tea: 10 });
    await page.locator('#cn-estimate-value', { hasText: '1000.00' }).waitFor();
    await page.click('[data-cn-act="credit"]');
    await page.click('#cn-save-btn');
    await confirm(page);
    await waitToast(page, 'Credit Note CN-000001 created successfully');
    const returned = await getRecord(page, 'sales', 1);
    assert.deepEqual([returned.creditAdded, returned.status, await balance(page)], [1400, 'Unpaid / Partial', 1400]);

    // The payment form offers the rest; paying it leaves the invoice Paid in the register.
    await menu(page, 'invoices');
    const invoiceRow = page.locator('#table-invoice-history tr[data-invoice="1"]');
    await invoiceRow.locator('[data-inv-act="more"]').click();
    await invoiceRow.locator('.inv-menu button', { hasText: 'Clear Credit' }).click();
    await page.locator('#receive-payment-form').waitFor();
    assert.equal(await page.inputValue('#pay-amount'), '1400.00');
    await page.click('#receive-payment-form button[type="submit"]');
    await waitToast(page, 'recorded for Invoice ZAV-1');
    await invoiceRow.locator('.inv-status-paid', { hasText: 'Paid' }).waitFor();
    const paid = await getRecord(page, 'sales', 1);
    assert.deepEqual([paid.creditAdded, paid.status, await balance(page)], [0, 'Paid', 0]);
    await page.context().close();
  });
});

// Two cartons of Tea (2400) on credit to Corner Shop, nothing paid.
async function sellOnCredit(page) {
  await page.fill('#pos-customer-search', 'Corner Shop');
  await page.locator('#pos-customer-list .dd-item', { hasText: 'Corner Shop' }).first().waitFor();
  await page.press('#pos-customer-search', 'ArrowDown');
  await page.press('#pos-customer-search', 'Enter');
  await addLine(page, 'TEA-1', 'Tea', 2, 0);
  await page.selectOption('#pos-payment-method', 'Credit');
  await page.click('#btn-complete-sale');
  await saleSettled(page);
}
