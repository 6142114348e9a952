// The LTO & Promos screen in a real browser against browser mode: an offer
// created, edited and deleted through the screen, each change priced by the
// POS at once; the form's refusals.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { allRecords, openAsNewOwner, putRecords, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  // 12 pieces a carton at 100 a piece, desired = base: no price gap, so the offer is all there is.
  await putRecords(page, {
    products: [TEA, { ...TEA, id: 2, name: 'Biscuits', barcode: '', barcodes: [], sku: 'B-1' }],
  });
});
after(() => stopHostAndBrowser({ host, browser }));

const menu = (view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);
const modalGone = () => page.locator('#modal.show').waitFor({ state: 'hidden' });
const ltoRows = () => page.locator('#table-lto tbody tr');
const posTotal = (text) =>
  page.waitForFunction(
    (want) =>
      document.querySelector('#pos-totals [data-row="total"] .pos-tot-value')?.textContent.trim().endsWith(want),
    text,
  );

async function pickProduct(field, text) {
  await page.fill(`#${field}`, text);
  await page.locator(`#${field} ~ .dd-list .dd-item`, { hasText: text }).first().waitFor();
  await page.press(`#${field}`, 'ArrowDown');
  await page.press(`#${field}`, 'Enter');
}

async function saveForm(toast = '✅ LTO saved successfully') {
  await page.click('#lto-save');
  await waitToast(page, toast);
}

// The scan put one piece in; the line is set to whole cartons.
async function cartonsOfTea(n) {
  const line = page.locator('.cart-item', { hasText: 'Tea' });
  for (const [field, value] of [
    ['.ci-ctn', n],
    ['.ci-pcs', 0],
  ]) {
    await line.locator(field).fill(String(value));
    await line.locator(field).press('Enter');
  }
}

describe('offers from the promotions screen reach the till', () => {
  test('the form refuses what it must', async () => {
    await menu('lto');
    await page.locator('#table-lto', { hasText: 'No promos created yet' }).waitFor();
    await page.click('#btn-add-lto');
    await page.locator('#lto-form', { hasText: 'Create Limited Time Offer (LTO)' }).waitFor();
    await saveForm('Please select a valid primary product.');
    await pickProduct('lto-product-search', 'Tea');
    await page.selectOption('#lto-type', 'CartonDiscount');
    assert.equal(await page.isHidden('#lto-free-fields'), true, 'a carton discount has no free item');
    assert.equal(await page.isVisible('#lto-amount-fields'), true);
    await saveForm('Please enter a valid discount amount per carton for the Carton Discount offer.');
    await page.fill('#lto-ctn-off', '15');
    await page.fill('#lto-start', '2030-05-10');
    await page.fill('#lto-end', '2030-05-09');
    await saveForm('End Date cannot be earlier than Start Date.');
    await page.click('#lto-form [data-lto-act="cancel"]');
    await modalGone();
    assert.deepEqual(await allRecords(page, 'lto'), []);
  });

  test('a carton discount created on the screen takes every carton off once 3 are bought', async () => {
    await menu('lto');
    await page.click('#btn-add-lto');
    await pickProduct('lto-product-search', 'Tea');
    await page.selectOption('#lto-type', 'CartonDiscount');
    await page.fill('#lto-req-cartons', '3');
    await page.fill('#lto-ctn-off', '15');
    await saveForm();
    await modalGone();
    const [offer] = await allRecords(page, 'lto');
    assert.deepEqual(
      [
        offer.productId,
        offer.type,
        offer.requiredCartons,
        offer.ctnOffAmount,
        offer.freeProductId,
        offer.freePiecesQty,
      ],
      [1, 'CartonDiscount', 3, 15, null, 0],
    );
    assert.deepEqual([offer.startDate, offer.endDate, offer.status], [null, null, 'Active']);
    assert.deepEqual((await ltoRows().first().locator('td').allInnerTexts()).slice(0, 6), [
      'Tea',
      'Carton Discount',
      'Buy 3 CTN',
      'Rs. 15 Off / CTN',
      'No expiry',
      'Active',
    ]);

    await menu('pos');
    await page.fill('#pos-search', TEA.barcode);
    await page.press('#pos-search', 'Enter');
    await cartonsOfTea(2);
    await posTotal('2400.00'); // under the threshold: nothing off
    await cartonsOfTea(5);
    await posTotal('5925.00'); // 5 x 1200 - 5 x 15
    assert.match(await page.locator('#pos-totals [data-row="ctnoff"]').innerText(), /75\.00/);
  });

  test('an edited offer prices the open cart anew; a deleted one is gone from it', async () => {
    await menu('lto');
    await ltoRows().first().locator('[data-lto-act="edit"]').click();
    await page.locator('#lto-form', { hasText: 'Edit Limited Time Offer (LTO)' }).waitFor();
    assert.equal(await page.inputValue('#lto-product-search'), 'Tea');
    assert.equal(await page.inputValue('#lto-ctn-off'), '15');
    await page.fill('#lto-ctn-off', '20');
    await saveForm();
    await modalGone();
    assert.equal((await allRecords(page, 'lto')).length, 1, 'edited under its own key');
    await menu('pos');
    await posTotal('5900.00');

    await menu('lto');
    await ltoRows().first().locator('[data-lto-act="delete"]').click();
    await page.locator('#red-warning-modal.show').waitFor();
    await page.click('#rw-proceed');
    await page.locator('#table-lto', { hasText: 'No promos created yet' }).waitFor();
    assert.deepEqual(await allRecords(page, 'lto'), []);
    await menu('pos');
    await posTotal('6000.00');
  });
});
