// Self orders in a real browser under the page's content policy, against the
// test cloud store and a private CUPS queue: the badge counts new orders;
// Print & Process makes one invoice, prints it and marks the order
// "PREPARING", however often it is pressed, after a reload, or when the
// store's update fails first; cancel reverses the invoice; texts from the
// cloud stay text.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startPrintingHostAndBrowser, stopPrintingHostAndBrowser, until } from '../support/browser.js';
import { allRecords, getRecord, putRecords, waitToast } from '../support/app-page.js';
import { startCloudStore } from '../support/cloud-store.js';
import { connectCloud, newOwnerUnderPolicy, signInAgainUnderPolicy } from '../support/cloud-page.js';

const TENANT = 'corner&shop';
const EVIL = '<img src=x onerror=alert(1)>';
const TEA = { id: 1, name: 'Tea', barcode: '111', piecesPerCarton: 12, basePricePiece: 10, costPrice: 8, stock: 60 };
const SHOP = { id: 7, name: 'Corner Shop', phone: '0300', balance: 0, totalTrades: 0 };

let store;
let cups;
let sink;
let host;
let browser;
let page;

async function placeOrder(id, customer, pieces) {
  await store.rows(
    `insert into self_orders (id, tenant_id, order_number, customer_id, customer_name, outlet_name, phone, subtotal, status, note)
     values ($1, $2, $3, $4, $5, $6, '0300', $7, 'PENDING', $8)`,
    [
      id,
      TENANT,
      `SO-${id}`,
      customer.id ?? null,
      customer.name,
      customer.outlet ?? '',
      pieces * 10,
      customer.note ?? '',
    ],
  );
  await store.rows(
    `insert into self_order_items (order_id, product_id, product_name, qty_cartons, qty_pieces, line_total)
     values ($1, 1, 'Tea', $2, $3, $4)`,
    [id, Math.floor(pieces / 12), pieces, pieces * 10],
  );
}

const cloudOrder = async (id) => (await store.rows('select * from self_orders where id = $1', [id]))[0];
const row = (id) => page.locator(`#table-self-orders tr[data-id="${id}"]`);
const rowWithStatus = (id, status) => page.locator(`#table-self-orders tr[data-id="${id}"][data-status="${status}"]`);
const invoicesOf = async (orderId) => (await allRecords(page, 'sales')).filter((s) => s.selfOrderId === orderId);

async function openScreen() {
  await page.click('.menu-item[data-view="self-orders"]');
  await page.locator('#so-orders-status', { hasText: 'orders loaded.' }).waitFor();
  await page.locator('#table-self-orders[aria-busy="false"]').waitFor();
}

// The view's aria-busy goes back to "false" once a row action has finished.
async function rowAction(id, act) {
  await row(id).locator(`[data-so-act="${act}"]`).click();
  await page.locator('#view-self-orders[aria-busy="false"]').waitFor();
}

before(async () => {
  store = await startCloudStore();
  ({ cups, sink, host, browser } = await startPrintingHostAndBrowser({ ZAV_TEST_LOOPBACK_CLOUD: '1' }));
  await store.bind(TENANT);
  await placeOrder(41, { ...SHOP, outlet: 'Main Road' }, 25);
  await placeOrder(42, { name: EVIL, outlet: '<b id="evil-outlet">x</b>', note: '<i id="evil-note">hi</i>' }, 1);
  page = await newPage(browser, { bypassCSP: false });
  await newOwnerUnderPolicy(page, host.url);
  await putRecords(page, { products: [TEA], customers: [SHOP] });
  await page.evaluate(() => {
    window.ZAVStorage.setPrinter('receipt [thermal direct]');
    localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: 'Thermal-80' }));
  });
  await connectCloud(page, store, TENANT);
});
after(async () => {
  await stopPrintingHostAndBrowser({ cups, host, browser });
  await store?.close();
});

describe('self orders', () => {
  test('new orders show on the badge; the screen lists them as text and clears the badge', async () => {
    await page.locator('#so-badge:not([hidden])', { hasText: '2' }).waitFor();
    await openScreen();
    assert.equal(await page.locator('#so-badge').isHidden(), true);
    const since = await page.evaluate(() => localStorage.getItem('so_last_reviewed_at'));
    assert.ok(Date.parse(since) > 0, 'the opening is remembered');

    assert.ok((await row(42).innerText()).includes(EVIL));
    assert.ok((await row(42).innerText()).includes('<b id="evil-outlet">x</b> | 0300'));
    assert.match(await row(41).innerText(), /SO-41[\s\S]*Corner Shop[\s\S]*Main Road \| 0300[\s\S]*1 item\(s\)/);
    await page.fill('#so-search', 'so-41');
    await until(page, () => document.querySelectorAll('#table-self-orders tbody tr').length === 1);
    await page.fill('#so-search', '');
    await page.selectOption('#so-filter-customer', EVIL);
    await until(page, () => document.querySelector('#table-self-orders tbody tr')?.dataset.id === '42');

    await row(42).locator('[data-so-act="view"]').click();
    const dialog = page.locator('#modal .so-view');
    await dialog.waitFor();
    assert.ok((await dialog.innerText()).includes(`Self Order: SO-42`));
    assert.ok((await dialog.innerText()).includes('<i id="evil-note">hi</i>'));
    assert.match(await dialog.innerText(), /Tea\s+0 CTN\s+1 PCS\s+10\.00/);
    await page.click('#so-view-close');
    await page.selectOption('#so-filter-customer', '');
    // The sidebar's search finds the loaded orders and opens the screen at one.
    await page.keyboard.press('Control+k');
    await page.fill('#global-search-input', 'so-41');
    await page.locator('#gs-results .gs-item', { hasText: 'Order SO-41' }).first().click();
    await page.locator('#view-self-orders.active').waitFor();
    await row(41).waitFor();
    const planted = await page.evaluate(
      () => document.querySelectorAll('img[src="x"], #evil-outlet, #evil-note').length,
    );
    assert.equal(planted, 0, 'no markup from the cloud was made');
    assert.deepEqual(page.errors, []);
  });

  test('Print & Process makes one invoice, prints it and marks the order preparing; again and after a reload, still one', async () => {
    const jobs = sink.jobs.length;
    await row(41).locator('[data-so-act="print"]').dblclick();
    await rowWithStatus(41, 'PREPARING').waitFor();
    await sink.waitForJobs(jobs + 1);
    const [sale] = await invoicesOf(41);
    assert.deepEqual(
      [sale.isSelfOrder, sale.selfOrderNumber, sale.paymentMethod, sale.status, sale.totalPayable, sale.customerId],
      [true, 'SO-41', 'Cash', 'Paid', 250, 7],
    );
    assert.ok((await row(41).innerText()).includes(`→ ZAV-${sale.id}`));
    const cloud = await cloudOrder(41);
    assert.deepEqual(
      [cloud.status, cloud.pos_invoice_id, cloud.pos_invoice_number],
      ['PREPARING', sale.id, `ZAV-${sale.id}`],
    );

    await page.reload();
    await signInAgainUnderPolicy(page);
    await openScreen();
    await rowAction(41, 'reprint');
    await sink.waitForJobs(jobs + 2);
    assert.equal((await invoicesOf(41)).length, 1);
    assert.equal((await getRecord(page, 'products', 1)).stock, 35);
    assert.equal((await getRecord(page, 'customers', 7)).totalTrades, 250);
    assert.equal(sink.jobs.length, jobs + 2, 'the double press printed once');
  });

  test("the store's update fails, then succeeds: one invoice, printed once", async () => {
    await placeOrder(43, { name: 'Walk-in guest' }, 12);
    await page.click('#so-refresh');
    await row(43).waitFor();
    const jobs = sink.jobs.length;
    await store.stop();
    await rowAction(43, 'print');
    await waitToast(page, 'is saved, but the order could not be marked in the cloud store');
    assert.equal((await invoicesOf(43)).length, 1);
    await store.start();
    assert.equal((await cloudOrder(43)).status, 'PENDING');

    // Pressed again from the order's window this time.
    await row(43).locator('[data-so-act="view"]').click();
    await page.click('#so-view-print');
    await rowWithStatus(43, 'PREPARING').waitFor();
    await sink.waitForJobs(jobs + 1);
    const sales = await invoicesOf(43);
    assert.equal(sales.length, 1);
    assert.equal((await cloudOrder(43)).pos_invoice_id, sales[0].id);
    assert.equal((await getRecord(page, 'products', 1)).stock, 23, 'stock taken once');
  });

  test('cancel reverses the invoice, also one whose cloud update failed: stock and trades back', async () => {
    await row(41).locator('[data-so-act="cancel"]').click();
    await page.locator('#red-warning-modal.show', { hasText: 'CANCEL SELF ORDER SO-41' }).waitFor();
    await page.click('#rw-proceed');
    await rowWithStatus(41, 'CANCELLED').waitFor();
    await waitToast(page, '✅ Self Order cancelled. Invoice reversed.');
    const [sale] = await invoicesOf(41);
    assert.deepEqual([sale.isReversed, sale.status], [true, 'Reversed']);
    assert.equal((await getRecord(page, 'products', 1)).stock, 48);
    assert.equal((await getRecord(page, 'customers', 7)).totalTrades, 0);
    assert.equal((await cloudOrder(41)).status, 'CANCELLED');
    assert.equal(await row(41).locator('[data-so-act="cancel"]').count(), 0);

    // An invoice whose cloud update failed is reversed when its order is cancelled.
    await placeOrder(44, { name: 'Second guest' }, 6);
    await page.click('#so-refresh');
    await row(44).waitFor();
    await store.stop();
    await rowAction(44, 'print');
    await store.start();
    assert.equal((await invoicesOf(44)).length, 1);
    await row(44).locator('[data-so-act="cancel"]').click();
    await page.locator('#red-warning-modal.show', { hasText: 'This was converted to Invoice' }).waitFor();
    await page.click('#rw-proceed');
    await rowWithStatus(44, 'CANCELLED').waitFor();
    assert.equal((await invoicesOf(44))[0].isReversed, true);
    assert.equal((await getRecord(page, 'products', 1)).stock, 48);

    await rowAction(43, 'complete');
    await rowWithStatus(43, 'COMPLETED').waitFor();
    assert.equal((await cloudOrder(43)).status, 'COMPLETED');
  });
});
