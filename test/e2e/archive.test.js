// Archive Now on three years of a shop: the old invoices and stock log
// entries go, and the Z report of an archived month and of a whole year reads
// the same as before, line by line; so does the year after Slim Now.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import {
  allRecords,
  createOwner,
  generateReportOnScreen,
  openStorage,
  putRecords,
  waitToast,
} from '../support/app-page.js';
import { seedHistory, HISTORY_NOW } from '../support/history.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const menu = (page, view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);

async function zReportLines(page, from, to) {
  await menu(page, 'reports');
  await page.locator('#view-reports.active').waitFor();
  await page.fill('#report-date-from', from);
  await page.fill('#report-date-to', to);
  await generateReportOnScreen(page, 'zreport');
  const card = page.locator('#zreport-printable');
  return card.locator('.zr-line').allInnerTexts();
}

describe('Archive Now', () => {
  test('folds the old history and every Z report line of an archived month stays', async () => {
    const page = await newPage(browser, { timezoneId: 'Asia/Karachi' });
    await page.clock.setFixedTime(new Date(HISTORY_NOW));
    await page.goto(host.url);
    await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
    await createOwner(page);
    const h = seedHistory();
    await putRecords(page, {
      products: h.products,
      customers: h.customers,
      sales: h.sales,
      credit_notes: h.creditNotes,
      inventory_logs: h.logs,
    });
    const RANGES = [
      ['2025-03-01', '2025-03-31'],
      ['2025-01-01', '2025-12-31'],
    ];
    const before = [];
    for (const [from, to] of RANGES) before.push(await zReportLines(page, from, to));
    assert.ok(
      before[0].some((l) => /Total Invoices:\s*\d{2,}/.test(l)),
      before[0].join('\n'),
    );

    await openStorage(page, 'archive');
    assert.equal(await page.inputValue('#archive-months-setting'), '12');
    await page.locator('#archive-cutoff-hint', { hasText: 'dated before 2026-01-01' }).waitFor();
    await page.click('#archive-now-btn');
    const dialog = page.locator('#modal-body');
    await dialog.locator('.arc-warn', { hasText: 'ARCHIVE OLD RECORDS' }).waitFor();
    const invoices = Number(/Invoices: (\d+)/.exec(await dialog.innerText())[1]);
    assert.ok(invoices > 500, `${invoices} invoices offered`);
    await dialog.locator('[data-arc-choice="skip"]').click();
    await waitToast(page, `Archive complete: ${invoices} invoice(s)`);
    await page.locator('#archive-stats', { hasText: 'Monthly summaries' }).waitFor();
    assert.match(await page.locator('#archive-stats').innerText(), /Mar 2025/);

    const left = await allRecords(page, 'sales');
    assert.equal(left.length, h.sales.length - invoices);
    assert.ok(left.every((s) => s.paymentMethod === 'Credit' || s.isReversed || s.date >= '2025-12-31T19:00:00.000Z'));
    assert.equal((await allRecords(page, 'archived_summaries')).length, 24);

    for (const [i, [from, to]] of RANGES.entries()) {
      assert.deepEqual(await zReportLines(page, from, to), before[i], `${from} to ${to}`);
    }

    // Slim Now: customer 4 has been at zero for 40 days; the year's figures stay.
    await openStorage(page, 'archive');
    await page.click('#slim-now-btn');
    await dialog.locator('[data-arc-choice="skip"]').click();
    await waitToast(page, 'Invoices slimmed:');
    const slimmed = (await allRecords(page, 'sales')).filter((s) => s.slimmed);
    assert.ok(slimmed.length > 10, `${slimmed.length} slimmed`);
    assert.ok(slimmed.every((s) => s.customerId === 4 && !s.items && s.itemCount === 1));
    await page.locator('#slim-status', { hasText: `${slimmed.length} invoice(s) slimmed.` }).waitFor();
    assert.deepEqual(await zReportLines(page, ...RANGES[1]), before[1], 'after slimming');

    await menu(page, 'inventory');
    await page
      .locator('#inventory-archive-note', {
        hasText: 'Stock log entries older than 12 month(s) are archived into monthly summaries.',
      })
      .waitFor();
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
