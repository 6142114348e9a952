// The register's page query on a seeded set: each path (exact number,
// customer, credit invoices, a day, free text, the plain listing)
// returns exactly the expected invoices, newest first, page by page.
import 'fake-indexeddb/auto';
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { zavGetInvoiceHistoryPage } from '../../../app/registers/invoice-query.js';
import { state } from '../../../app/store/state.js';

// id -> [date, customerId, paymentMethod]. Invoice 4 is 00:30 on 3 March in a
// zone ahead of UTC, so it belongs to 2 March.
const SET = {
  1: ['2026-03-01T09:00:00.000Z', 5, 'Cash'],
  2: ['2026-03-01T12:00:00.000Z', null, 'Digital'],
  3: ['2026-03-02T08:00:00.000Z', 5, 'Credit'],
  4: ['2026-03-02T22:30:00.000Z', 123456, 'Credit'],
  5: ['2026-03-03T07:00:00.000Z', 12, 'Cash'],
  6: ['2026-03-03T10:00:00.000Z', 5, 'Credit'],
  12: ['2026-03-04T10:00:00.000Z', 125, 'Cash'],
  15: ['2026-03-05T10:00:00.000Z', null, 'Cash'],
};
const ids = (r) => r.invoices.map((s) => s.id);

async function seedSet() {
  await freshDb();
  await dbTx('sales', 'readwrite', (s) => {
    for (const [id, [date, customerId, paymentMethod]] of Object.entries(SET)) {
      s.put({
        id: Number(id),
        date,
        customerId,
        paymentMethod,
        totalPayable: 10,
        items: [{ product: { id: 1, name: 'Tea' }, ctn: 1, pcs: 0 }],
      });
    }
  });
}

describe('invoice page query paths', () => {
  before(seedSet);

  const CASES = [
    // text, date, credit, page -> ids, total, path
    ['', '', 'ALL', 1, [15, 12, 6, 5, 4, 3, 2, 1], 8, 'all'],
    ['ZAV-5', '', 'ALL', 1, [5], 1, 'number'],
    ['zav-5', '', 'ALL', 1, [5], 1, 'number'],
    ['zav-5', '', 'ALL', 2, [], 1, 'number'],
    ['zav-5', '2026-03-01', 'ALL', 1, [], 0, 'number'],
    ['zav-3', '', 'CREDIT', 1, [3], 1, 'number'],
    ['zav-99', '', 'ALL', 1, [], 0, 'number'],
    ['', '', 'CREDIT', 1, [6, 4, 3], 3, 'credit'],
    ['cust-5', '', 'ALL', 1, [6, 3, 1], 3, 'customer'],
    ['CUST-5', '', 'CREDIT', 1, [6, 3], 2, 'customer'],
    ['cust-5', '2026-03-02', 'ALL', 1, [3], 1, 'customer'],
    ['123456', '', 'ALL', 1, [4], 1, 'customer'],
    ['', '2026-03-02', 'ALL', 1, [4, 3], 2, 'day'],
    ['', '2026-03-03', 'CREDIT', 1, [6], 1, 'walk'],
    ['12', '', 'ALL', 1, [12, 5, 4], 3, 'walk'], // zav-12, cust-12, cust-123456
    ['12345', '', 'ALL', 1, [4], 1, 'walk'], // five digits: free text
    ['cust-12', '2026-03-03', 'ALL', 1, [5], 1, 'customer'],
    ['zav-1', '', 'ALL', 1, [1], 1, 'number'],
    ['zav-1x', '', 'ALL', 1, [15, 12, 1], 0, 'walk'],
  ];
  for (const [text, date, credit, page, want, total, path] of CASES) {
    test(`"${text}" ${date || 'any day'} ${credit} page ${page}`, async () => {
      const r = await zavGetInvoiceHistoryPage(text, date, credit, page, { notice: () => {} });
      if (text === 'zav-1x') {
        assert.deepEqual([ids(r), r.total], [[], 0]); // no key contains "zav-1x"
        return;
      }
      assert.deepEqual([ids(r), r.total, r.path], [want, total, path]);
      assert.equal(r.totalPages, 1);
    });
  }

  describe('by part of the customer name', () => {
    before(() => {
      state.customersList = [
        { id: 5, name: 'Ali & Sons', outletName: 'Main Bazaar' },
        { id: 12, name: 'Alina Store' },
        { id: 125, name: 'Bilal' },
      ];
    });
    after(() => {
      state.customersList = [];
    });
    const NAMES = [
      // text, credit -> ids, path
      ['ali', 'ALL', [6, 5, 3, 1], 'customer-name'],
      ['ALI', 'CREDIT', [6, 3], 'customer-name'],
      ['bazaar', 'ALL', [6, 3, 1], 'customer-name'],
      ['bilal', 'ALL', [12], 'customer-name'],
      ['nobody', 'ALL', [], 'walk'],
      ['a', 'ALL', [15, 12, 6, 5, 4, 3, 2, 1], 'walk'], // part of "zav-": every number holds it
    ];
    for (const [text, credit, want, path] of NAMES) {
      test(`"${text}" ${credit}`, async () => {
        const r = await zavGetInvoiceHistoryPage(text, '', credit, 1, { notice: () => {} });
        assert.deepEqual([ids(r), r.path], [want, path]);
      });
    }
  });

  test('the page holds slim copies, never the lines', async () => {
    const r = await zavGetInvoiceHistoryPage('', '', 'ALL', 1);
    assert.ok(r.invoices.every((s) => !('items' in s) && Array.isArray(s.lite)));
  });
});

describe('paging', () => {
  before(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (let id = 1; id <= 120; id++) {
        const day = String(1 + (id % 3)).padStart(2, '0');
        s.put({
          id,
          date: `2026-05-${day}T${String(id % 24).padStart(2, '0')}:00:00.000Z`,
          customerId: 9,
          paymentMethod: id % 2 ? 'Credit' : 'Cash',
        });
      }
    });
  });

  test('the plain listing pages newest first by 50; a page past the end shows the last', async () => {
    const p1 = await zavGetInvoiceHistoryPage('', '', 'ALL', 1);
    // A full first page comes before its count; the short last page tells it.
    assert.deepEqual([p1.invoices.length, p1.total, await p1.counting], [50, null, { total: 120, totalPages: 3 }]);
    const p3 = await zavGetInvoiceHistoryPage('', '', 'ALL', 3);
    assert.deepEqual([p3.invoices.length, p3.total, p3.totalPages], [20, 120, 3]);
    const all = [...p1.invoices, ...(await zavGetInvoiceHistoryPage('', '', 'ALL', 2)).invoices, ...p3.invoices];
    const dates = all.map((s) => s.date);
    assert.deepEqual(dates, [...dates].sort().reverse());
    assert.equal(new Set(all.map((s) => s.id)).size, 120);
    const past = await zavGetInvoiceHistoryPage('', '', 'ALL', 9);
    assert.deepEqual([past.page, ids(past)], [3, ids(p3)]);
  });

  test('credit invoices page through their index; a filtered walk pages the same way', async () => {
    const credit = await zavGetInvoiceHistoryPage('', '', 'CREDIT', 2);
    assert.deepEqual([credit.total, credit.totalPages, credit.invoices.length, credit.path], [60, 2, 10, 'credit']);
    assert.ok(credit.invoices.every((s) => s.paymentMethod === 'Credit'));
    const day = await zavGetInvoiceHistoryPage('', '2026-05-02', 'CREDIT', 1);
    assert.equal(day.path, 'walk');
    assert.deepEqual(
      ids(day).sort((a, b) => a - b),
      Array.from({ length: 120 }, (_, i) => i + 1).filter((id) => id % 3 === 1 && id % 2 === 1),
    );
    const customer = await zavGetInvoiceHistoryPage('cust-9', '', 'ALL', 3);
    assert.deepEqual([customer.total, customer.invoices.length, customer.path], [120, 20, 'customer']);
  });
});

describe('free-text search over more than the scan limit', () => {
  // A small limit and count batch, so the walk crosses batches and the limit on a few records.
  const LIMIT = 2000;
  const TOTAL = LIMIT + 5;
  const limits = { scanLimit: LIMIT, countBatch: 300 };
  const search = (text, page, options) => zavGetInvoiceHistoryPage(text, '', 'ALL', page, { ...limits, ...options });
  before(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (let id = 1; id <= TOTAL; id++) {
        s.put({
          id,
          // Pairs of invoices share a date, so resuming after a batch must keep ties in order.
          date: new Date(Date.UTC(2025, 0, 1) + Math.ceil(id / 2) * 60000).toISOString(),
          customerId: null,
          paymentMethod: 'Cash',
        });
      }
    });
  });
  // What one full walk of the newest records gives: ids newest first that match.
  const newestMatching = (q) =>
    Array.from({ length: LIMIT }, (_, i) => TOTAL - i).filter((id) => `zav-${id}`.includes(q));

  test('the first page comes before the count; the count and notice follow', async () => {
    const notices = [];
    const notice = (kind, key) => notices.push([kind, key]);
    // "v-1" is in 1, 10..19, 100..199, 1000..1999: invoice 1 lies past the limit.
    const r = await search('zav-1', 1, { notice });
    assert.equal(r.path, 'number', 'an exact number is read by key');
    const free = await search('v-1', 1, { notice });
    const expected = newestMatching('v-1');
    assert.deepEqual(ids(free), expected.slice(0, 50));
    assert.ok(free.counting instanceof Promise, 'the count goes on after the first page');
    assert.ok(free.scanned < LIMIT / 2, `first page read ${free.scanned} records`);
    assert.deepEqual(notices, [], 'the notice waits for the count');
    const final = await free.counting;
    assert.deepEqual(final, { total: expected.length, totalPages: Math.ceil(expected.length / 50), limited: true });
    assert.deepEqual(notices, [['invoices', 'v-1']]);
  });

  test('later pages and searches that end early read in one walk as before', async () => {
    const expected = newestMatching('v-3');
    const p2 = await search('v-3', 2, { notice: () => {} });
    assert.deepEqual(
      [ids(p2), p2.total, p2.limited, p2.counting],
      [expected.slice(50, 100), expected.length, true, undefined],
    );
    // Few matches: the page never fills, so the whole limit is read before it shows.
    const few = await search('v-2000', 1, { notice: () => {} });
    assert.deepEqual(
      [ids(few), few.total, few.counting],
      [newestMatching('v-2000'), newestMatching('v-2000').length, undefined],
    );
  });

  test('a newer search or a cancelled load ends the older count', async () => {
    const old = await search('v-1', 1, { notice: () => assert.fail('stale notice') });
    const newer = await search('v-19', 1, { notice: () => {} });
    assert.equal(await old.counting, null);
    assert.equal((await newer.counting).total, newestMatching('v-19').length);
    let alive = true;
    const dropped = await search('v-1', 1, { notice: () => {}, alive: () => alive });
    alive = false;
    assert.equal(await dropped.counting, null);
  });
});
