// The POS in a real browser against the host's browser mode: building a cart
// by cartons and pieces, cash and credit sales, the stock limits, drafts,
// editing an invoice, and a reload that keeps the cart.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  allRecords,
  getRecord,
  openAsNewOwner,
  putRecords,
  runScript,
  saleSettled,
  waitToast,
} from '../support/app-page.js';
import { TEA as BARE_TEA } from '../support/catalog.js';
import { EDIT_FIRST_INVOICE, OPEN_FIRST_DRAFT } from '../support/pos-registers.js';
import bwipjs from 'bwip-js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

// 12 pieces a carton at 100 a piece (no discount: desired = base); a dated batch leaves first.
const TEA = {
  ...BARE_TEA,
  batches: [
    { qty: 36, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' },
    { qty: 24, expiry: '2027-06-01', addedAt: '2025-02-01T00:00:00.000Z' },
  ],
};
const SOAP = {
  id: 2,
  name: 'Soap',
  category: 'Home',
  barcode: '',
  barcodes: [],
  sku: 'SOAP-6',
  piecesPerCarton: 6,
  costPrice: 40,
  basePricePiece: 50,
  desiredPriceCarton: 300,
  desiredPricePiece: 50,
  minStock: 0,
  stock: 10,
  batches: [],
};
const EMPTY = { ...SOAP, id: 3, name: 'Empty Jar', sku: 'JAR', stock: 0 };
const SHOP = {
  id: 7,
  name: 'Corner Shop',
  outletName: 'Main Rd',
  balance: 900,
  totalTrades: 0,
  creditLimit: 1000,
  creditLedger: [],
  creditAdjustments: [],
};

const STORE = { ...SHOP, id: 8, name: 'Corner Store', outletName: 'Market', balance: 0 };

async function openPos(options) {
  const page = await newPage(browser, options);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA, SOAP, EMPTY], customers: [SHOP, STORE] });
  await page.evaluate(() => window.renderPOS());
  return page;
}

const cartLines = (page) => page.evaluate(() => window.cart.map((l) => [l.product.name, l.ctn, l.pcs]));

async function scan(page, code) {
  await page.fill('#pos-search', code);
  await page.press('#pos-search', 'Enter');
}

// Types into a cart line's field; Enter leaves the field, which commits it.
async function setQty(page, name, field, value) {
  const input = page.locator('.cart-item', { hasText: name }).locator(field === 'ctn' ? '.ci-ctn' : '.ci-pcs');
  await input.fill(String(value));
  await input.press('Enter');
}

async function pickCustomer(page, text) {
  await page.fill('#pos-customer-search', text);
  await page.locator('#pos-customer-list .dd-item', { hasText: text }).first().waitFor();
  await page.press('#pos-customer-search', 'ArrowDown');
  await page.press('#pos-customer-search', 'Enter');
}

async function complete(page) {
  await page.click('#btn-complete-sale');
}

async function answer(page, proceed) {
  await page.locator('#red-warning-modal.show').waitFor();
  await page.click(proceed ? '#rw-proceed' : '#rw-cancel');
}

describe('selling on the POS', () => {
  test('cartons and pieces paid in cash: stock, batches and the invoice', async () => {
    const page = await openPos();
    await scan(page, '8901234567890'); // keyboard-wedge scanner: exact barcode + Enter
    await setQty(page, 'Tea', 'ctn', 2);
    await setQty(page, 'Tea', 'pcs', 3);
    await page.selectOption('#pos-category-filter', '');
    await page.locator('.product-card', { hasText: 'Soap' }).click();
    await setQty(page, 'Soap', 'pcs', 10); // 10 pieces of 6 a carton: 1 carton + 4
    assert.deepEqual(await cartLines(page), [
      ['Tea', 2, 3],
      ['Soap', 1, 4],
    ]);
    assert.equal(
      await page.locator('.cart-item').first().locator('.ci-name').textContent(),
      'Soap',
      'newest line first',
    );
    await page.waitForFunction(() =>
      document.querySelector('#pos-totals [data-row="total"] .pos-tot-value')?.textContent.trim().endsWith('3200.00'),
    );

    await complete(page);
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.equal(sale.totalPayable, 2700 + 500);
    assert.deepEqual(
      [sale.paymentMethod, sale.status, sale.tenderedAmount, sale.creditAdded, sale.customerId],
      ['Cash', 'Paid', 3200, 0, null],
    );
    assert.deepEqual(
      sale.items.map((l) => [l.product.name, l.ctn, l.pcs]),
      [
        ['Tea', 2, 3],
        ['Soap', 1, 4],
      ],
    );
    assert.equal(sale.user, 'owner');
    const tea = await getRecord(page, 'products', 1);
    assert.equal(tea.stock, 33);
    assert.deepEqual(
      tea.batches.map((b) => [b.qty, b.expiry]),
      [[33, null]],
      'the dated batch went first',
    );
    assert.equal((await getRecord(page, 'products', 2)).stock, 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('zav_cart')), null);
    assert.equal(await page.evaluate(() => window.productsList.find((p) => p.id === 1).stock), 33);
    assert.deepEqual(
      page.errors.filter((e) => !e.startsWith('Failed to load resource')),
      [],
    );
    await page.context().close();
  });

  test('a credit sale over the limit needs the override; a negative amount paid is refused', async () => {
    const page = await openPos();
    await pickCustomer(page, 'Corner Shop');
    await page.locator('#pos-prev-credit', { hasText: 'Prev Credit:  900.00' }).waitFor();
    await page.locator('#cust-pos-alerts', { hasText: 'Credit Limit:  1000.00 | Bal:  900.00' }).waitFor();
    await scan(page, 'TEA-1');
    await setQty(page, 'Tea', 'ctn', 1); // 1 carton + the piece scanned = 1300
    await page.selectOption('#pos-payment-method', 'Credit');
    assert.equal(await page.locator('#pos-tendered-wrap').isVisible(), true);

    await page.fill('#pos-tendered-amount', '-50');
    await complete(page);
    await waitToast(page, 'Amount paid cannot be negative.');
    assert.equal((await allRecords(page, 'sales')).length, 0);

    await page.fill('#pos-tendered-amount', '100');
    await complete(page);
    await page.locator('#rw-title', { hasText: 'Credit Limit Exceeded' }).waitFor();
    assert.match(await page.textContent('#rw-body'), /Projected Balance:?\s*2100\.00/);
    await answer(page, false);
    await page.waitForFunction(() => !window.saleInProgress);
    assert.equal((await allRecords(page, 'sales')).length, 0, 'cancel saves nothing');
    assert.equal((await cartLines(page)).length, 1, 'the cart stays for a retry');

    await complete(page);
    await answer(page, true);
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual(
      [sale.paymentMethod, sale.totalPayable, sale.tenderedAmount, sale.creditAdded, sale.status],
      ['Credit', 1300, 100, 1200, 'Unpaid / Partial'],
    );
    const shop = await getRecord(page, 'customers', 7);
    assert.equal(shop.balance, 2100);
    assert.deepEqual(
      shop.creditLedger.map((e) => [e.invoiceId, e.left, e.paid]),
      [[`ZAV-${sale.id}`, 1200, 100]],
    );
    await page.context().close();
  });

  test('refusals and confirmations before anything is written', async () => {
    const page = await openPos();
    await complete(page);
    await waitToast(page, 'Cart is empty!');
    await scan(page, 'SOAP-6');
    await page.selectOption('#pos-payment-method', 'Credit');
    await complete(page);
    await waitToast(page, 'CRITICAL ERROR: Credit payment not allowed for walk-in!');
    await page.selectOption('#pos-payment-method', 'Cash');
    await page.fill('#pos-special-discount', '60');
    await complete(page);
    await waitToast(page, 'Special Discount cannot be more than the bill total.');
    await page.fill('#pos-special-discount', '20'); // more than the profit of 10
    await complete(page);
    await page.locator('#rw-title', { hasText: 'Loss Transaction' }).waitFor();
    assert.match(
      await page.textContent('#rw-body'),
      /Special Discount\s+20\.00 is equal to\/higher than the bill profit of\s+10\.00\./,
    );
    await answer(page, false);
    await page.fill('#pos-customer-search', 'nobody in particular');
    await page.fill('#pos-special-discount', '');
    await complete(page);
    await page.locator('#rw-title', { hasText: 'No Customer Selected' }).waitFor();
    await answer(page, true);
    await saleSettled(page);
    const sales = await allRecords(page, 'sales');
    assert.deepEqual(
      sales.map((s) => [s.customerId, s.totalPayable, s.specialDiscount]),
      [[null, 50, 0]],
    );
    await page.context().close();
  });

  test('stock never goes below 0: adding, typing and stock sold elsewhere meanwhile', async () => {
    const page = await openPos();
    await scan(page, 'JAR');
    await waitToast(page, 'STOCK ZERO EXCEEDED: Cannot add "Empty Jar".');
    await scan(page, 'SOAP-6');
    await setQty(page, 'Soap', 'pcs', 11);
    await waitToast(page, 'STOCK OVERFLOW: "Soap" exceeds stock!');
    assert.deepEqual(await cartLines(page), [['Soap', 0, 1]], 'the line keeps its old values');
    await setQty(page, 'Soap', 'pcs', 8);

    // Another till sells 5 of them before this sale is completed.
    await page.evaluate(() =>
      window.dbTx('products', 'readwrite', (s) => s.put({ ...window.productsList.find((p) => p.id === 2), stock: 5 })),
    );
    await complete(page);
    await waitToast(page, 'STOCK INSUFFICIENT');
    assert.equal((await allRecords(page, 'sales')).length, 0);
    assert.equal((await getRecord(page, 'products', 2)).stock, 5);
    assert.equal((await cartLines(page)).length, 1);
    await page.context().close();
  });

  test('a draft is saved, loaded and removed by the sale', async () => {
    const page = await openPos();
    await scan(page, 'SOAP-6');
    await page.click('#btn-save-draft');
    await waitToast(page, 'Saved as Pending Draft!');
    const [draft] = await allRecords(page, 'drafts');
    assert.deepEqual(
      draft.items.map((l) => [l.product.name, l.ctn, l.pcs]),
      [['Soap', 0, 1]],
    );
    assert.equal((await cartLines(page)).length, 0, 'saving a draft empties the POS');

    await runScript(page, OPEN_FIRST_DRAFT);
    await complete(page);
    await saleSettled(page);
    assert.equal((await allRecords(page, 'drafts')).length, 0);
    assert.equal((await allRecords(page, 'sales')).length, 1);
    await page.context().close();
  });

  test('an edited invoice gives the old stock back and takes the new', async () => {
    const page = await openPos();
    await scan(page, 'TEA-1');
    await setQty(page, 'Tea', 'pcs', 0);
    await setQty(page, 'Tea', 'ctn', 3);
    await complete(page);
    await saleSettled(page);
    const [sold] = await allRecords(page, 'sales');
    assert.equal((await getRecord(page, 'products', 1)).stock, 24);

    await runScript(page, EDIT_FIRST_INVOICE);
    await page.locator('#editing-mode-banner', { hasText: `EDITING MODE: Invoice ZAV-${sold.id}` }).waitFor();
    await setQty(page, 'Tea', 'ctn', 1);
    await complete(page);
    await page.waitForFunction(() => window.cart.length === 0 && window.activeEditingInvoiceId === null);

    const sales = await allRecords(page, 'sales');
    assert.equal(sales.length, 1);
    assert.deepEqual(
      [sales[0].id, sales[0].date, sales[0].items[0].ctn, sales[0].totalPayable, sales[0].editedBy],
      [sold.id, sold.date, 1, 1200, 'owner'],
    );
    const tea = await getRecord(page, 'products', 1);
    assert.equal(tea.stock, 48);
    assert.equal(tea.batches.at(-1).qty, 24);
    assert.equal(tea.batches.at(-1).expiry, null);
    const logs = await allRecords(page, 'inventory_logs');
    assert.deepEqual(
      logs.map((l) => [l.type, l.product, l.qtyChange, l.note]),
      [['ADJUST_EDIT', 'Tea', 24, `Stock adjustment from editing Invoice ZAV-${sold.id}`]],
    );
    assert.equal(await page.locator('#editing-mode-banner').isHidden(), true);
    await page.context().close();
  });

  test('a reload keeps the cart (a product deleted meanwhile is dropped) and the sale type', async () => {
    const page = await openPos();
    await scan(page, 'TEA-1');
    await setQty(page, 'Tea', 'ctn', 2);
    await scan(page, 'SOAP-6');
    assert.equal(await page.locator('#pos-supply-date-wrap').isVisible(), false);
    await page.selectOption('#pos-sale-type', 'Supply');
    await page.selectOption('#pos-supply-date', 'tomorrow');
    await page.evaluate(() => window.dbTx('products', 'readwrite', (s) => s.delete(2)));
    await page.reload();
    await page.waitForFunction(() => window.zavBoot?.phase === 'signed-in' && window.cart?.length > 0);
    assert.deepEqual(await cartLines(page), [['Tea', 2, 1]]);
    assert.equal(await page.locator('.cart-item').count(), 1);
    assert.deepEqual(
      [await page.inputValue('#pos-sale-type'), await page.inputValue('#pos-supply-date')],
      ['Supply', 'tomorrow'],
    );
    assert.equal(await page.locator('#pos-supply-date-wrap').isVisible(), true);
    await page.context().close();
  });

  test('the camera adds a scanned product once while it is held in view, again after it was away', async () => {
    const page = await openPos();
    const png = await bwipjs.toBuffer({ bcid: 'ean13', text: '890123456789', scale: 4, height: 18 });
    // A camera whose picture is a canvas: the barcode, or an empty sheet while it is "away".
    await page.evaluate(
      async (src) => {
        const img = new Image();
        img.src = src;
        await img.decode();
        const cam = document.createElement('canvas');
        cam.width = 1280;
        cam.height = 720;
        const ctx = cam.getContext('2d');
        window.__showCode = true;
        setInterval(() => {
          ctx.fillStyle = '#fff';
          ctx.fillRect(0, 0, cam.width, cam.height);
          if (window.__showCode) ctx.drawImage(img, (cam.width - img.width) / 2, (cam.height - img.height) / 2);
        }, 40);
        const stream = cam.captureStream(25);
        navigator.mediaDevices.getUserMedia = async () => stream;
      },
      `data:image/png;base64,${png.toString('base64')}`,
    );
    await page.click('#pos-camera-btn');
    await page.locator('#zav-scanner .scn-msg', { hasText: 'Added: Tea' }).waitFor();
    assert.match(
      await page.textContent('#zav-scanner .scn-msg'),
      /^Added: Tea\nIn cart: 0 CTN \+ 1 PCS {2}· {2} 100\.00$/,
    );
    await page.waitForTimeout(1500);
    assert.deepEqual(await cartLines(page), [['Tea', 0, 1]], 'held in view: counted once');
    await page.evaluate(() => {
      window.__showCode = false;
    });
    await page.waitForTimeout(1200);
    await page.evaluate(() => {
      window.__showCode = true;
    });
    await page.locator('#zav-scanner .scn-count', { hasText: '2 added' }).waitFor();
    assert.deepEqual(await cartLines(page), [['Tea', 0, 2]]);
    await page.click('#zav-scanner .scn-done');
    await page.locator('#zav-scanner').waitFor({ state: 'detached' });
    await page.context().close();
  });

  test('the camera scanner opens, explains a missing camera and closes on Escape', async () => {
    const page = await openPos();
    await page.click('#pos-camera-btn');
    await page.locator('#zav-scanner .scn-title', { hasText: 'Scan products to add' }).waitFor();
    await page.locator('#zav-scanner .scn-fail:not([hidden])').waitFor();
    assert.match(
      await page.textContent('#zav-scanner .scn-fail-title'),
      /^(No camera found|Camera not available|Camera access is off)$/,
    );
    await page.keyboard.press('Escape');
    await page.locator('#zav-scanner').waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');
    await page.context().close();
  });
});

// What a cashier meets at the till when hands and scanners are quicker than the screen.
describe('at the till', () => {
  const toastKind = (page, text) =>
    page.locator('#zav-toast-stack .zav-toast', { hasText: text }).first().getAttribute('class');

  test('a customer name typed and Enter at once picks that customer, never an older highlight', async () => {
    const page = await openPos();
    const search = '#pos-customer-search';
    await page.click(search);
    await page.keyboard.type('Corner');
    await page.locator('#pos-customer-list .dd-item', { hasText: 'Corner Store' }).waitFor();
    await page.keyboard.press('ArrowUp'); // from no highlight: the last match
    assert.equal(
      await page.textContent('#pos-customer-list .dd-item.highlighted'),
      '000008 | Corner Store (Market) - Bal: 0.00',
    );
    await page.keyboard.press('ArrowUp');
    assert.match(await page.textContent('#pos-customer-list .dd-item.highlighted'), /Corner Shop/);
    // Corner Shop is highlighted; the name is typed on and Enter follows within the redraw delay.
    await page.keyboard.type(' Store');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#pos-customer'), '8');
    assert.equal(await page.inputValue(search), '000008 | Corner Store (Market) - Bal: 0.00');
    await page.waitForFunction(() => document.activeElement?.id === 'pos-search');

    await page.fill(search, '');
    await page.click(search);
    await page.keyboard.type('Corner Sh');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#pos-customer'), '7');

    await scan(page, 'SOAP-6');
    await page.selectOption('#pos-payment-method', 'Credit');
    await complete(page);
    await saleSettled(page);
    const [sale] = await allRecords(page, 'sales');
    assert.deepEqual([sale.customerId, sale.creditAdded], [7, 50]);
    await page.context().close();
  });

  test('Escape closes a searchable list and it stays closed until the next keystroke', async () => {
    const page = await openPos();
    await page.click('#pos-customer-search');
    await page.keyboard.type('Corn');
    await page.keyboard.press('Escape'); // before the list was drawn
    await page.waitForTimeout(400);
    assert.equal(await page.locator('#pos-customer-list').isVisible(), false);
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.locator('#pos-customer-list').isVisible(), false);
    await page.keyboard.type('e');
    await page.locator('#pos-customer-list .dd-item', { hasText: 'Corner Shop' }).waitFor();
    await page.context().close();
  });

  test('after an unknown scanned code the next scan replaces it and adds its product', async () => {
    const page = await openPos();
    await page.click('#pos-search');
    // A keyboard-wedge scanner types the digits and Enter, nothing else.
    await page.keyboard.type('4006381333931');
    await page.keyboard.press('Enter');
    await waitToast(page, 'Product not found: 4006381333931');
    assert.match(await toastKind(page, 'Product not found: 4006381333931'), /\bt-danger\b/);
    await page.keyboard.type('8901234567890');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.cart.length === 1);
    assert.deepEqual(await cartLines(page), [['Tea', 0, 1]]);
    assert.equal(await page.inputValue('#pos-search'), '');
    await page.context().close();
  });

  test('a product gone before completing and a sale the store refuses are danger toasts', async () => {
    const page = await openPos();
    await scan(page, 'SOAP-6');
    await page.evaluate(() => window.dbTx('products', 'readwrite', (s) => s.delete(2)));
    await complete(page);
    await waitToast(page, 'Product not found.');
    assert.match(await toastKind(page, 'Product not found.'), /\bt-danger\b/);
    await page.evaluate((p) => window.dbTx('products', 'readwrite', (s) => s.put(p)), SOAP);

    // An invoice at the highest key leaves the key generator nothing to give: the add fails.
    await page.evaluate(() =>
      window.dbTx('sales', 'readwrite', (s) => s.put({ id: 2 ** 53, date: '2020-01-01T00:00:00.000Z', items: [] })),
    );
    await complete(page);
    await waitToast(page, 'Sale could not be saved');
    assert.match(await toastKind(page, 'Sale could not be saved'), /\bt-danger\b/);
    assert.equal((await allRecords(page, 'sales')).length, 1, 'nothing was saved');
    assert.equal((await getRecord(page, 'products', 2)).stock, 10);
    assert.equal((await cartLines(page)).length, 1, 'the cart stays for a retry');
    await page.context().close();
  });

  for (const viewport of [
    { width: 1366, height: 800 },
    { width: 1000, height: 600 },
  ]) {
    test(`Complete & Print is in view at ${viewport.width}x${viewport.height}, cash and credit`, async () => {
      const page = await openPos({ viewport });
      await pickCustomer(page, 'Corner Shop');
      // A cart of more lines than the column can show at once.
      await page.evaluate(async (soap) => {
        await window.dbTx('products', 'readwrite', (s) => {
          for (let i = 1; i <= 3; i++) s.put({ ...soap, id: 10 + i, name: `Soap ${i}`, sku: `SOAP-X${i}` });
        });
        await window.renderPOS();
      }, SOAP);
      for (const code of ['TEA-1', 'SOAP-6', 'SOAP-X1', 'SOAP-X2', 'SOAP-X3']) await scan(page, code);
      await page.waitForFunction(() => window.cart.length === 5);
      for (const method of ['Cash', 'Credit']) {
        await page.selectOption('#pos-payment-method', method);
        await page.locator('#pos-tendered-wrap').waitFor({ state: method === 'Credit' ? 'visible' : 'hidden' });
        for (const id of ['#btn-complete-sale', '#pos-payment-method']) {
          const box = await page.locator(id).boundingBox();
          assert.ok(
            box.y >= 0 && box.y + box.height <= viewport.height && box.x + box.width <= viewport.width,
            `${id} with ${method}: ${JSON.stringify(box)}`,
          );
        }
        const onTop = await page.evaluate(() => {
          const r = document.getElementById('btn-complete-sale').getBoundingClientRect();
          return (
            document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2)?.closest('#btn-complete-sale') !== null
          );
        });
        assert.equal(onTop, true, `nothing covers the button with ${method}`);
        assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);
      }
      await page.selectOption('#pos-payment-method', 'Cash');
      await page.click('#btn-complete-sale');
      await saleSettled(page);
      await page.context().close();
    });
  }
});
