// The registers on a seeded store in a real browser: each first page shows
// the same rows the count-first read gave (newest first, ties by number),
// with "counting" in the pager until the count is in; the product list
// draws what is in view and a search keeps the rows it still shows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords } from '../support/app-page.js';
import { PLAIN_TEA } from '../support/catalog.js';

let host;
let browser;
let page;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { sales: SALES, credit_notes: NOTES, products: PRODUCTS });
});
after(() => stopHostAndBrowser({ host, browser }));

const COUNT = 130;
// Dates repeat every 40 numbers, so ties must come newest number first.
const dateOf = (id) => new Date(Date.UTC(2026, 0, 1, 8) + (id % 40) * 3600000).toISOString();
const SALES = Array.from({ length: COUNT }, (_, i) => ({
  id: i + 1,
  date: dateOf(i + 1),
  customerId: null,
  paymentMethod: (i + 1) % 2 ? 'Credit' : 'Cash',
  status: 'Paid',
  totalPayable: 100,
  items: [],
}));
const NOTES = SALES.map((s) => ({
  id: s.id,
  date: s.date,
  type: s.id % 3 ? 'INDEPENDENT' : 'FROM_INVOICE',
  totalPayable: 5,
  customerId: null,
}));
// A local day the records cover, as the date filters take it.
const DAY = '2026-01-02';
const localDay = (iso) => {
  const d = new Date(iso);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const onDay = (r) => localDay(r.date) === DAY;
const PRODUCTS = Array.from({ length: 60 }, (_, i) => ({
  ...PLAIN_TEA,
  id: i + 1,
  name: `Product ${i + 1}`,
  sku: `SKU-${i + 1}`,
}));

// The old first page: every match newest first (by date, the higher number
// first on the same time; credit invoices by number, as their index gives them).
const byDate = (a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id);
const byNumber = (a, b) => b.id - a.id;
const firstPage = (records, order) =>
  records
    .slice()
    .sort(order)
    .slice(0, 50)
    .map((r) => String(r.id));

const REGISTERS = [
  {
    name: 'invoices',
    view: 'invoices',
    rows: '#table-invoice-history tbody tr[data-invoice]',
    key: 'data-invoice',
    pager: '#invoice-pagination-controls',
    pick: () => true,
  },
  {
    name: 'credit invoices',
    view: 'invoices',
    filter: ['#history-filter-credit', 'CREDIT'],
    rows: '#table-invoice-history tbody tr[data-invoice]',
    key: 'data-invoice',
    pager: '#invoice-pagination-controls',
    pick: (s) => s.paymentMethod === 'Credit',
    order: byNumber,
  },
  {
    name: 'invoices of one day',
    view: 'invoices',
    filter: ['#history-filter-date', DAY],
    pick: onDay,
    rows: '#table-invoice-history tbody tr[data-invoice]',
    key: 'data-invoice',
    pager: '#invoice-pagination-controls',
  },
  {
    name: 'credit notes by type',
    view: 'credit-notes',
    filter: ['#cn-filter-type', 'INDEPENDENT'],
    rows: '#table-credit-notes tbody tr[data-cn-id]',
    key: 'data-cn-id',
    pager: '#credit-notes-pagination-controls',
    pick: (n) => n.type === 'INDEPENDENT',
  },
  {
    name: 'credit notes',
    view: 'credit-notes',
    rows: '#table-credit-notes tbody tr[data-cn-id]',
    key: 'data-cn-id',
    pager: '#credit-notes-pagination-controls',
    pick: () => true,
  },
];

// Each register's first page and count on the screen against the old first page of `records`.
async function firstPagesShown(registers, records = { invoices: SALES, 'credit-notes': NOTES }) {
  for (const r of registers) {
    const want = records[r.view].filter(r.pick);
    await page.click(`#sidebar-menu .menu-item[data-view="${r.view}"]`);
    if (r.filter) await setFilter(...r.filter);
    const pages = Math.ceil(want.length / 50);
    const pager = page.locator(r.pager);
    await pager.filter({ hasText: `Page 1 of ${pages} | ${want.length} record(s)` }).waitFor();
    const shown = await page.locator(r.rows).evaluateAll((trs, key) => trs.map((tr) => tr.getAttribute(key)), r.key);
    assert.deepEqual(shown, firstPage(want, r.order || byDate), r.name);
    assert.equal(await pager.getAttribute('aria-busy'), null, r.name);
    if (r.filter) await setFilter(r.filter[0], '');
  }
}

// A date is typed, a type or a kind of payment picked ('' back to all).
async function setFilter(selector, value) {
  const date = (await page.locator(selector).getAttribute('type')) === 'date';
  // The day is taken when Filter is pressed.
  if (date) {
    await page.fill(selector, value);
    await page.click('#inv-filter-btn');
  } else await page.selectOption(selector, value || 'ALL');
}

test('every register shows the same first page, then its count', () => firstPagesShown(REGISTERS));

test('with invoices numbered in date order the first pages are the same', async () => {
  const ordered = SALES.slice()
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : a.id - b.id))
    .map((s, i) => ({ ...s, id: i + 1 }));
  await page.evaluate(async (list) => {
    await window.dbTx('sales', 'readwrite', (s) => s.clear());
    await window.dbTx('sales', 'readwrite', (s) => list.forEach((r) => s.put(r)));
  }, ordered);
  await page.waitForFunction(() => window.zavKeysFollowDates('sales'));
  await firstPagesShown(
    REGISTERS.filter((r) => r.view === 'invoices'),
    { invoices: ordered },
  );
});

test('the product list draws what is seen; a search keeps the rows it still shows', async () => {
  await page.click('#sidebar-menu .menu-item[data-view="products"]');
  const rows = page.locator('#table-products tbody tr[data-product-id]');
  await page.locator('#products-pagination-controls').filter({ hasText: '60 record(s)' }).waitFor();
  // Fifty rows are drawn at once; the rest come as the user scrolls down to them.
  assert.equal(await rows.count(), 50);
  await rows.last().scrollIntoViewIfNeeded();
  await page.locator('#table-products tbody[data-rows-shown="all"]').waitFor();
  assert.equal(await rows.count(), 60);
  await page.evaluate(() => window.scrollTo(0, 0));
  // Marks the row of product 12, which both searches below still list.
  await page.locator('#table-products tbody tr[data-product-id="12"]').evaluate((tr) => {
    tr.dataset.seen = 'before';
  });
  await page.fill('#prod-search-input', 'Product 1');
  await page.locator('#products-pagination-controls').filter({ hasText: '11 record(s)' }).waitFor();
  const shown = await rows.evaluateAll((trs) => trs.map((tr) => [tr.dataset.productId, tr.dataset.seen ?? '']));
  const want = [19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 1].map((id) => [String(id), id === 12 ? 'before' : '']);
  assert.deepEqual(shown, want);
});
