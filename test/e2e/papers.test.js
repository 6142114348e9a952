// Printed papers carry nothing of the screen: no buttons on the statement,
// and the Z report on an 80 mm roll is one column without emoji.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { generateReportOnScreen, openAsNewOwner, putRecords, sellOnPos } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const SHOP = { id: 7, name: 'Corner Shop', outletName: 'Main Rd', balance: 0, totalTrades: 0, creditLimit: 0 };

// The page's print records what the paper would show: its text and the Z report's columns.
async function openApp() {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA], customers: [SHOP] });
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const paper = document.getElementById('printable-invoice');
      const boxes = paper.querySelector('.zr-boxes');
      window.__printed.push({
        text: paper.innerText,
        controls: paper.querySelectorAll('button, input, select').length,
        boxColumns: boxes ? getComputedStyle(boxes).gridTemplateColumns.split(' ').length : 0,
      });
    };
    return window.renderPOS();
  });
  return page;
}

const lastPrint = async (page, before) => {
  await page.waitForFunction((n) => window.__printed.length > n, before);
  return page.evaluate(() => window.__printed.at(-1));
};

test('the printed statement holds no button', async () => {
  const page = await openApp();
  await page.click('.menu-item[data-view="customers"]');
  const row = page.locator('#table-customers tbody tr', { hasText: 'Corner Shop' });
  await row.locator('[data-cust-menu]').click();
  await row.locator('.menu-list button', { hasText: 'Print Statement' }).click();
  await page.locator('#statement-options').waitFor();
  await page.click('#st-generate');
  const printed = await lastPrint(page, 0);
  assert.match(printed.text, /ACCOUNT STATEMENT/);
  assert.doesNotMatch(printed.text, /Share via WhatsApp/);
  assert.equal(printed.controls, 0);
});

// Emoji and other pictographs, as a one-bit raster would smudge them.
const PICTOGRAPHS = /\p{Extended_Pictographic}/u;

test('the Z report on an 80 mm roll is one column of plain text; on A4 the boxes stay side by side', async () => {
  const page = await openApp();
  await sellOnPos(page, TEA, 3, 'Cash');
  // The sale's invoice prints after the cart empties; its print must not be taken for the report's.
  await lastPrint(page, 0);
  const prints = [];
  for (const paper of ['Thermal-80', 'A4']) {
    await page.click('.menu-item[data-view="print-settings"]');
    await page.selectOption('#ps-paper-size', paper);
    await page.click('.menu-item[data-view="reports"]');
    await generateReportOnScreen(page, 'zreport');
    const before = await page.evaluate(() => window.__printed.length);
    await page.click('#zreport-printable [data-zr="print"]');
    prints.push(await lastPrint(page, before));
  }
  const [roll, sheet] = prints;
  assert.match(roll.text, /Z REPORT — PERIOD SUMMARY/);
  assert.match(roll.text, /Cash \(In Physical Drawer\)/);
  assert.doesNotMatch(roll.text, PICTOGRAPHS);
  assert.doesNotMatch(roll.text, /Print Z Report|Share via WhatsApp/);
  assert.equal(roll.boxColumns, 1);
  assert.equal(sheet.boxColumns, 2);
  assert.match(sheet.text, /📊 Z REPORT/);
});
