// A day at the till in a real browser: opened with a float, three cash sales,
// a return refunded in cash and a paid-out, closed 100 short with a note. The
// Z report reaches the private CUPS queue with the drawer's figures; a sale
// after the close and a reversal on the next day count on the next day, and
// the closed day's Z report stays as it was printed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startPrintingHostAndBrowser, stopPrintingHostAndBrowser } from '../support/browser.js';
import { allRecords, createOwner, putRecords, sellOnPos, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

const DAY = '2027-01-05';
const NEXT = '2027-01-06';

let cups;
let sink;
let host;
let browser;
before(async () => {
  ({ cups, sink, host, browser } = await startPrintingHostAndBrowser());
});
after(() => stopPrintingHostAndBrowser({ cups, host, browser }));

const menu = (page, view) => page.click(`#sidebar-menu .menu-item[data-view="${view}"]`);
const bar = (page, state) => page.locator(`#pos-day-bar[data-state="${state}"]:not([aria-busy])`).waitFor();
// The Z report's lines as [label, value] texts, but for when it was drawn.
const LINES = `[...el.querySelectorAll('.zr-line')].map((l) => l.innerText.replace(/\\s+/g, ' ').trim())`;

async function zReportOf(page, day) {
  await menu(page, 'reports');
  await page.selectOption('#report-type', 'zreport');
  await page.fill('#report-date-from', day);
  await page.fill('#report-date-to', day);
  await page.click('#report-generate');
  await page.locator('#view-reports[data-report="zreport"]:not([aria-busy])').waitFor();
  return page.evaluate(`(() => { const el = document.getElementById('zreport-printable'); return ${LINES}; })()`);
}

describe('closing a day at the till', () => {
  test('open, sell, refund, pay out, close 100 short and print; later sales and reversals go to the next day', async () => {
    const page = await newPage(browser, { timezoneId: 'UTC' });
    await page.clock.setFixedTime(new Date(`${DAY}T09:00:00.000Z`));
    await page.goto(host.url);
    await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
    await createOwner(page);
    await putRecords(page, { products: [TEA] });
    // Receipts go to the page's print until the receipt printer is chosen below.
    await page.evaluate(() => {
      window.__printed = [];
      window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
      return window.renderPOS();
    });

    // The shop wants a slip for each cash movement.
    await menu(page, 'day-closes');
    await page.locator('#view-day-closes:not([aria-busy])').waitFor();
    await page.check('#dc-print-slips');
    await page.click('#view-day-closes [data-day="save-settings"]');
    await waitToast(page, 'Day close settings saved');
    await menu(page, 'pos');

    // Asked at the first sign-in of the day; the till sells meanwhile.
    await bar(page, 'ask');
    await page.fill('#day-float', '5000');
    await page.click('#day-open-btn');
    await bar(page, 'open');

    // 100 a piece: 1,000 + 500 + 300 in cash, 200 refunded in cash, 300 paid out.
    for (const pieces of [10, 5, 3]) await sellOnPos(page, TEA, pieces, 'Cash');
    await page.click('#pos-cn-toggle');
    await page.fill('#pos-search', TEA.barcode);
    await page.press('#pos-search', 'Enter');
    const pcs = page.locator('.cart-item', { hasText: TEA.name }).locator('.ci-pcs');
    await pcs.fill('2');
    await pcs.press('Enter');
    await page.selectOption('#cn-settlement', 'Cash');
    await page.click('#btn-complete-sale');
    await page.locator('#red-warning-modal.show').waitFor();
    await page.click('#rw-proceed');
    await waitToast(page, 'Credit Note CN-000001 created successfully');
    await page.click('#day-move-btn');
    await page.selectOption('#dm-kind', 'out');
    await page.fill('#dm-amount', '300');
    await page.fill('#dm-reason', 'Milk and sugar');
    await page.click('#dm-confirm');
    await waitToast(page, 'PAID OUT');

    // The Z report goes to the receipt printer once the three receipts, the
    // credit note and the slip are printed; its renderer keeps the lines it drew.
    await page.waitForFunction(() => window.__printed.length === 5);
    const slip = (await page.evaluate(() => window.__printed)).find((t) => t.includes('PAID OUT'));
    assert.match(slip, /300\.00[\s\S]*Reason: Milk and sugar[\s\S]*By: owner/);
    await page.evaluate(`(() => {
      window.ZAVStorage.setPrinter('receipt [thermal direct]');
      localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: 'Thermal-80' }));
      window.applyPrintSettings();
      const render = window.html2canvas;
      window.__drawn = [];
      window.html2canvas = (el, opts) => {
        window.__drawn.push(${LINES});
        return render(el, opts);
      };
    })()`);

    // 5,000 + 1,800 − 200 − 300 expected; 6,200 counted.
    await page.click('#day-close-btn');
    await page.locator('#dc-expected', { hasText: '6300.00' }).waitFor();
    await page.fill('#dc-counted', '6200');
    await page.locator('#dc-diff[data-diff="-100"]', { hasText: 'Short' }).waitFor();
    await page.fill('#dc-note', 'Change given twice');
    const jobs = sink.jobs.length;
    await page.click('#dc-confirm');
    await sink.waitForJobs(jobs + 1);
    await bar(page, 'closed');
    const [printed] = await page.evaluate(() => window.__drawn);
    for (const line of [
      'Opening Float: 5000.00',
      'Paid Out: -300.00',
      'Expected in Drawer: 6300.00',
      'Counted: 6200.00',
      'Difference (Short): -100.00',
      'Note: Change given twice',
      'Total Cash: 1600.00',
    ]) {
      assert.ok(printed.includes(line), `${line} in\n${printed.join('\n')}`);
    }
    const [session] = await allRecords(page, 'day_sessions');
    assert.deepEqual(
      [session.day, session.status, session.closes.length, session.closes[0].difference],
      [DAY, 'closed', 1, -100],
    );

    // A sale after the close counts on the next day.
    await page.evaluate(() => {
      window.ZAVStorage.setPrinter('');
      localStorage.removeItem('zav_print_settings');
      window.applyPrintSettings();
    });
    await sellOnPos(page, TEA, 4, 'Cash');
    const late = (await allRecords(page, 'sales')).at(-1);
    assert.equal(late.bookDay, NEXT);

    // The next morning: a new float, and the first sale of yesterday reversed.
    await page.clock.setFixedTime(new Date(`${NEXT}T09:00:00.000Z`));
    await menu(page, 'invoices');
    const first = page.locator('#table-invoice-history tr[data-invoice="1"]');
    await first.locator('[data-inv-act="more"]').click();
    await first.locator('.inv-menu button', { hasText: 'Reverse' }).click();
    await page.click('#rw-proceed');
    await waitToast(page, 'Invoice ZAV-1 successfully reversed!');
    await menu(page, 'pos');
    await bar(page, 'ask');
    await page.fill('#day-float', '1000');
    await page.click('#day-open-btn');
    await bar(page, 'open');
    // 1,000 float + the late 400 − the 1,000 handed back.
    await page.click('#day-close-btn');
    await page.locator('#dc-expected', { hasText: '400.00' }).waitFor();
    await page.click('#dc-dialog [data-day="cancel"]');

    // Yesterday's Z report reads as it was printed.
    const shown = await zReportOf(page, DAY);
    assert.deepEqual(shown, printed);

    // The month's days: yesterday 100 short, today still open.
    await menu(page, 'day-closes');
    await page.locator('#view-day-closes:not([aria-busy]) #dc-month-total', { hasText: '-100.00' }).waitFor();
    const listed = await page.$$eval('#day-closes-table tbody tr[data-day-id]', (trs) =>
      trs.map((tr) => [...tr.cells].slice(0, 8).map((c) => c.textContent)),
    );
    assert.deepEqual(
      listed.map(([day, , who, float, expected, counted, diff, reopened]) => [
        day,
        who,
        float,
        expected,
        counted,
        diff,
        reopened,
      ]),
      [
        [NEXT, 'owner', '1000.00', 'Open', '-', '-', 'No'],
        [DAY, 'owner', '5000.00', '6300.00', '6200.00', '-100.00', 'No'],
      ],
    );
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});
