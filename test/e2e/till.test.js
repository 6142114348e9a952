// The till by keyboard and scanner in a real browser: scans typed while no
// field has the focus, the shortcuts, Escape on every window, and prices of
// products saved without desired prices.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { allRecords, openAsNewOwner, putRecords, saleSettled } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const SOAP = {
  ...TEA,
  id: 2,
  name: 'Soap',
  barcode: '5012345678900',
  barcodes: ['5012345678900'],
  sku: 'SOAP-1',
};

// The page's print records the printed text instead of opening the dialog.
async function openPos() {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA, SOAP] });
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
    return window.renderPOS();
  });
  return page;
}

const focusedId = (page) => page.evaluate(() => document.activeElement?.id || '');
const cartNames = (page) => page.evaluate(() => window.cart.map((l) => `${l.product.name} ${l.ctn}/${l.pcs}`));
const totalText = (page) => page.locator('#pos-totals [data-row="total"] .pos-tot-value').textContent();

// Waits until the cart is back to listening, then takes the focus off everything.
async function blurAll(page) {
  await page.waitForFunction(() => document.activeElement?.id === 'pos-search');
  await page.evaluate(() => document.activeElement.blur());
}

// A keyboard-wedge scanner: the code a few ms a key, then Enter, wherever the focus is.
async function wedgeScan(page, code) {
  await page.keyboard.type(code, { delay: 5 });
  await page.keyboard.press('Enter');
}

describe('the till by keyboard and scanner', () => {
  test('the search has the focus after sign-in, after a sale, after a click and after a window', async () => {
    const page = await openPos();
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');

    // A button holds the focus: the scan still lands in the cart, not on the button.
    await page.focus('#btn-complete-sale');
    await wedgeScan(page, TEA.barcode);
    assert.deepEqual(await cartNames(page), ['Tea 0/1']);
    assert.equal(await page.locator('#red-warning-modal.show').count(), 0);

    // Nothing focused at all.
    await blurAll(page);
    await wedgeScan(page, SOAP.barcode);
    assert.deepEqual(await cartNames(page), ['Tea 0/1', 'Soap 0/1']);

    // A person typing with nothing focused is not a scan.
    await blurAll(page);
    await page.keyboard.type(SOAP.barcode, { delay: 90 });
    await page.keyboard.press('Enter');
    assert.deepEqual(await cartNames(page), ['Tea 0/1', 'Soap 0/1']);

    await page.click('#pos-b2c-toggle');
    await page.click('#pos-b2c-toggle');
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');

    await page.keyboard.press('F1');
    await page.getByRole('dialog', { name: 'Keyboard shortcuts' }).waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');

    await page.keyboard.press('F9');
    await saleSettled(page);
    await blurAll(page);
    await wedgeScan(page, TEA.barcode);
    assert.deepEqual(await cartNames(page), ['Tea 0/1']);
  });

  test('F9 completes a cash sale of scanned goods and prints it', async () => {
    const page = await openPos();
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');
    await wedgeScan(page, TEA.barcode);
    await wedgeScan(page, TEA.barcode);
    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.__printed.length === 1);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.paymentMethod, sale.totalPayable], ['Cash', 200]);
    assert.match(await page.evaluate(() => window.__printed[0]), /200\.00/);
  });

  test('the keys are in the titles and in the help; F2, F4, F8 and F10 reach their controls', async () => {
    const page = await openPos();
    assert.match(await page.getAttribute('#btn-complete-sale', 'title'), /\(F9\)$/);
    assert.match(await page.getAttribute('#btn-save-draft', 'title'), /\(F10\)$/);
    await page.keyboard.press('F4');
    assert.equal(await focusedId(page), 'pos-customer-search');
    await page.keyboard.press('F2');
    assert.equal(await focusedId(page), 'pos-search');
    await page.keyboard.press('F8');
    assert.equal(await focusedId(page), 'pos-payment-method');
    await page.keyboard.press('F8');
    assert.equal(await page.inputValue('#pos-payment-method'), 'Digital');
    await page.keyboard.press('F2');
    await wedgeScan(page, TEA.barcode);
    await page.keyboard.press('F10');
    await saleSettled(page);
    const [draft] = await allRecords(page, 'drafts');
    assert.equal(draft.paymentMethod, 'Digital');
    await page.keyboard.press('F1');
    const help = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    for (const text of ['F2', 'F4', 'F8', 'F9', 'F10', 'Esc']) {
      assert.equal(await help.locator('kbd', { hasText: new RegExp(`^${text}$`) }).count(), 1, text);
    }
  });
});

// Types a product into the form as a shop owner would, leaving the desired prices as given.
async function addProduct(page, { name, ppc, baseCtn, desCtn = '', code }) {
  await page.click('.menu-item[data-view="products"]');
  await page.click('#btn-add-product');
  await page.fill('#p-name', name);
  await page.fill('#p-ppc', ppc);
  await page.fill('#p-base-ctn', baseCtn);
  await page.fill('#p-des-ctn', desCtn);
  await page.fill('#p-barcode', code);
  await page.press('#p-barcode', 'Enter');
  const charged = await page.locator('#p-charged').textContent();
  await page.click('#p-save');
  await page
    .locator('#modal.show')
    .waitFor({ state: 'detached' })
    .catch(() => {});
  await page.waitForFunction(() => !document.getElementById('modal').classList.contains('show'));
  return charged;
}

describe('products saved without desired prices', () => {
  const cases = [
    ['only a carton base price', { ppc: '10', baseCtn: '250' }, '250.00 / carton, 25.00 / piece', ['25.00', '275.00']],
    [
      'a desired carton price only',
      { ppc: '12', baseCtn: '120', desCtn: '100' },
      '100.00 / carton, 8.33 / piece',
      ['8.33', '108.33'],
    ],
  ];
  for (const [name, fields, charged, totals] of cases) {
    test(`${name}: the form says what is charged, a piece sells at its share and a carton at its price`, async () => {
      const page = await openPos();
      const code = '7770001112223';
      assert.equal(await addProduct(page, { name: 'Rice', code, ...fields }), `Charged: ${charged}`);
      // Stock comes in through the stock screen; seeded here.
      await page.evaluate(async () => {
        const [rice] = (await window.dbTx('products', 'readonly', (s) => s.getAll())).filter((p) => p.name === 'Rice');
        await window.dbTx('products', 'readwrite', (s) => s.put({ ...rice, stock: 100 }));
      });
      await page.click('.menu-item[data-view="pos"]');
      await page.waitForFunction(() => document.activeElement?.id === 'pos-search');
      await wedgeScan(page, code);
      await page.waitForFunction(
        (t) => document.querySelector('#pos-totals [data-row="total"] .pos-tot-value')?.textContent.trim().endsWith(t),
        totals[0],
      );
      const ctn = page.locator('.cart-item', { hasText: 'Rice' }).locator('.ci-ctn');
      await ctn.fill('1');
      await ctn.press('Enter');
      await page.waitForFunction(
        (t) => document.querySelector('#pos-totals [data-row="total"] .pos-tot-value')?.textContent.trim().endsWith(t),
        totals[1],
      );
      assert.ok((await totalText(page)).trim().endsWith(totals[1]));
      await page.keyboard.press('F9');
      await page.waitForFunction(() => window.__printed.length === 1);
      const [sale] = await allRecords(page, 'sales');
      assert.equal(sale.totalPayable, Number(totals[1]));
      const receipt = await page.evaluate(() => window.__printed[0]);
      assert.match(receipt, new RegExp(totals[1].replace('.', '\\.')));
      if (!fields.desCtn)
        assert.deepEqual([sale.ltoDiscount, sale.cashDiscount], [0, 0], 'no savings at the base price');
    });
  }
});

test("a cash receipt shows the shop's address, the change and the cashier", async () => {
  const page = await openPos();
  await page.click('.menu-item[data-view="settings"]');
  await page.fill('#setting-business-address', '12 Market Road, Lahore');
  await page.fill('#setting-business-phone', '0300 1234567');
  await page.fill('#setting-business-tax-number', 'NTN-4455');
  await page.click('#settings-branding .set-primary');
  await page.click('.menu-item[data-view="pos"]');
  await page.waitForFunction(() => document.activeElement?.id === 'pos-search');
  await wedgeScan(page, TEA.barcode);
  await page.fill('#pos-cash-tendered', '50');
  await page.locator('#pos-change', { hasText: 'Cash tendered is less than the total to pay.' }).waitFor();
  await page.fill('#pos-cash-tendered', '500');
  await page.locator('#pos-change', { hasText: 'Change: 400.00' }).waitFor();
  await page.keyboard.press('F9');
  await page.waitForFunction(() => window.__printed.length === 1);
  const receipt = await page.evaluate(() => window.__printed[0]);
  for (const line of ['12 Market Road, Lahore', 'Phone: 0300 1234567', 'Tax No: NTN-4455']) {
    assert.ok(receipt.includes(line), line);
  }
  assert.match(receipt, /Cash tendered:\s*500\.00\s*Change:\s*400\.00/);
  assert.match(receipt, /Cashier:\s*owner/);
  const [sale] = await allRecords(page, 'sales');
  assert.deepEqual([sale.cashTendered, sale.changeGiven, sale.totalPayable], [500, 400, 100]);
  // Kept for the next start.
  await page.reload();
  await page.waitForFunction(() => window.zavBoot?.phase === 'signed-in');
  await page.click('.menu-item[data-view="settings"]');
  assert.equal(await page.inputValue('#setting-business-address'), '12 Market Road, Lahore');
});

test('Escape closes every window of the POS and the back office', async () => {
  const page = await openPos();
  const shown = (selector) => page.locator(selector).filter({ visible: true }).count();
  // [screen, what opens the window, the window on screen]
  const cases = [
    ['pos', () => page.keyboard.press('F1'), '#zav-shortcut-help'],
    [
      'pos',
      async () => {
        await wedgeScan(page, TEA.barcode);
        await page.click('#btn-new-invoice');
      },
      '#red-warning-modal.show',
    ],
    ['products', () => page.click('#btn-add-product'), '#modal.show'],
    ['products', () => page.click('[data-delete-product="1"]'), '#red-warning-modal.show'],
    ['customers', () => page.click('#btn-add-customer'), '#modal.show'],
    ['settings', () => page.keyboard.press('F1'), '#zav-shortcut-help'],
  ];
  for (const [view, open, selector] of cases) {
    await page.click(`.menu-item[data-view="${view}"]`);
    await open();
    await page.locator(selector).waitFor();
    await page.keyboard.press('Escape');
    await page.waitForFunction((sel) => !document.querySelector(sel), selector);
    assert.equal(await shown('[aria-modal="true"]'), 0, `${view} ${selector}`);
  }
  // Nothing was deleted or cleared by the closed questions.
  assert.equal((await allRecords(page, 'products')).length, 2);
  assert.deepEqual(await cartNames(page), ['Tea 0/1']);

  // An open list in a window takes the first Escape; the window the second.
  await putRecords(page, { suppliers: [{ id: 1, name: 'Acme Traders' }] });
  await page.click('.menu-item[data-view="products"]');
  await page.click('#btn-add-product');
  await page.focus('#p-supp-search');
  await page.locator('#p-supp-list .dd-item', { hasText: 'Acme Traders' }).waitFor();
  await page.keyboard.press('Escape');
  await page.locator('#p-supp-list').waitFor({ state: 'hidden' });
  assert.equal(await shown('#modal.show:not(.closing)'), 1);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.querySelector('#modal.show'));
});
