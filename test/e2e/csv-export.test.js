// Exports for the accountant in a real browser: the sales report of a month
// and the invoices register as CSV downloads holding every listed record
// (not only the page shown), UTF-8 with a byte order mark, plain amounts
// and ISO days.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';

let host;
let browser;
let page;
// 120 invoices in May 2026 (local noon, so the day is the same in any zone), 5 either side.
const at = (m, d) => new Date(2026, m - 1, d, 12).toISOString();
const SALES = [
  ...Array.from({ length: 120 }, (_, i) => ({
    id: i + 1,
    date: at(5, 1 + (i % 31)),
    customerId: i % 3 ? 5 : null,
    paymentMethod: i % 2 ? 'Cash' : 'Digital',
    totalPayable: 100 + i + 0.25,
    profit: 10,
    items: [],
  })),
  ...Array.from({ length: 5 }, (_, i) => ({
    id: 200 + i,
    date: at(4, 20 + i),
    paymentMethod: 'Cash',
    totalPayable: 1,
    items: [],
  })),
  ...Array.from({ length: 5 }, (_, i) => ({
    id: 300 + i,
    date: at(6, 2 + i),
    paymentMethod: 'Cash',
    totalPayable: 1,
    items: [],
  })),
];
const MAY = SALES.filter((s) => s.id <= 120);

before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser, { acceptDownloads: true });
  await openAsNewOwner(page, host.url);
  await putRecords(page, {
    customers: [{ id: 5, name: '=Corner, "Shop"', balance: 0, creditLedger: [] }],
    sales: SALES,
  });
  await page.evaluate(() => window.refreshAllData(true));
});
after(() => stopHostAndBrowser({ host, browser }));

// A small CSV reader: quoted fields with doubled quotes and commas.
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') (field += '"'), (i += 1);
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') row.push(field), (field = '');
    else if (c === '\r' && text[i + 1] === '\n') {
      row.push(field);
      rows.push(row);
      (row = []), (field = ''), (i += 1);
    } else field += c;
  }
  return rows;
}

async function download(click) {
  const got = page.waitForEvent('download');
  await click();
  const file = await got;
  const bytes = readFileSync(await file.path());
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'UTF-8 with a byte order mark');
  return { name: file.suggestedFilename(), rows: parseCsv(bytes.toString('utf8').slice(1)) };
}

const sum = (list) => Math.round(list.reduce((s, v) => s + Number(v), 0) * 100) / 100;

test("the sales report of May as CSV holds every invoice of the range with the screen's totals", async () => {
  await page.click('.menu-item[data-view="reports"]');
  await page.selectOption('#report-type', 'sales');
  await page.fill('#report-date-from', '2026-05-01');
  await page.fill('#report-date-to', '2026-05-31');
  await page.click('#report-generate');
  await page.locator('#reports-pagination-controls', { hasText: `${MAY.length} record(s)` }).waitFor();
  const firstPage = await page
    .locator('#reports-table tbody tr')
    .evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((td) => td.innerText)));

  const { name, rows } = await download(() => page.click('#report-export-csv'));
  assert.equal(name, 'Sales_Report_2026-05-01_to_2026-05-31.csv');
  const [header, ...lines] = rows;
  assert.deepEqual(header, ['Invoice', 'Date', 'Customer ID', 'Customer', 'Total', 'Payment Method']);
  assert.deepEqual(
    lines.map((l) => l[0]).sort(),
    MAY.map((s) => `ZAV-${s.id}`).sort(),
    'every invoice of May, no other',
  );
  assert.equal(sum(lines.map((l) => l[4])), sum(MAY.map((s) => s.totalPayable)));
  assert.ok(
    lines.every((l) => /^2026-05-\d\d$/.test(l[1])),
    'ISO days',
  );
  // The shown page is the first part of the file, number for number.
  for (let i = 0; i < firstPage.length; i++) {
    assert.equal(lines[i][0], firstPage[i][0]);
    assert.equal(Number(lines[i][4]).toFixed(2), firstPage[i][3].replace(/[^\d.]/g, ''));
  }
  const named = lines.find((l) => l[2] === '5');
  assert.equal(named[3], `'=Corner, "Shop"`, 'a name that looks like a formula stays text');
});

test('the invoices register exports every invoice its filters list, not only the page', async () => {
  await page.click('.menu-item[data-view="invoices"]');
  await page.locator('#table-invoice-history tbody tr[data-invoice]').first().waitFor();
  const all = await download(() => page.click('#inv-export-csv'));
  assert.equal(all.rows.length - 1, SALES.length);
  await page.fill('#invoice-search-input', 'cust-5');
  await page.press('#invoice-search-input', 'Enter');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('#table-invoice-history tr[data-invoice]')].every((tr) =>
      tr.innerText.includes('000005'),
    ),
  );
  const { rows } = await download(() => page.click('#inv-export-csv'));
  const want = SALES.filter((s) => s.customerId === 5);
  assert.deepEqual(
    rows
      .slice(1)
      .map((l) => l[0])
      .sort(),
    want.map((s) => `ZAV-${s.id}`).sort(),
  );
  assert.equal(sum(rows.slice(1).map((l) => l[4])), sum(want.map((s) => s.totalPayable)));
});

test('the credit notes register and the stock log export what they list', async () => {
  const notes = Array.from({ length: 70 }, (_, i) => ({
    id: i + 1,
    date: at(5, 1 + (i % 28)),
    type: i % 2 ? 'FROM_INVOICE' : 'INDEPENDENT',
    originalInvoiceId: i % 2 ? 1 : null,
    customerId: 5,
    totalPayable: 10 + i,
    settlement: 'cash',
  }));
  const logs = Array.from({ length: 12 }, (_, i) => ({
    id: i + 1,
    date: at(5, 1 + i),
    type: i % 2 ? 'ADJUST_SUBTRACT' : 'ADJUST_ADD',
    product: 'Tea',
    productId: 1,
    qtyChange: i % 2 ? -2 : 12,
    supplier: 'Leaf',
    cost: i % 2 ? -160 : 960,
  }));
  await putRecords(page, { credit_notes: notes, inventory_logs: logs });

  await page.click('.menu-item[data-view="credit-notes"]');
  await page.locator('#table-credit-notes tbody tr[data-cn-id]').first().waitFor();
  const cn = await download(() => page.click('#cn-export-csv'));
  assert.equal(cn.rows.length - 1, notes.length, 'every page of the register');
  assert.equal(sum(cn.rows.slice(1).map((l) => l[4])), -sum(notes.map((n) => n.totalPayable)));

  await page.click('.menu-item[data-view="inventory"]');
  await page.fill('#inventory-filter-from', '2026-05-01');
  await page.fill('#inventory-filter-to', '2026-05-31');
  await page.click('#inventory-filter-apply');
  await page.locator('#table-inventory-logs tbody tr', { hasText: 'Damage / Subtract' }).first().waitFor();
  const log = await download(() => page.click('#inventory-export-csv'));
  assert.equal(log.name, 'Stock_Log_2026-05-01_to_2026-05-31.csv');
  assert.deepEqual(
    log.rows
      .slice(1)
      .map((l) => [l[1], l[3], l[8]])
      .sort(),
    logs
      .map((l) => [
        l.type === 'ADJUST_ADD' ? 'Restock / Add' : 'Damage / Subtract',
        String(l.qtyChange),
        String(l.cost),
      ])
      .sort(),
  );
});
