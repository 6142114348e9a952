// What the archive folds and what it leaves: the cut-off, the invoices it may
// take, the first stock-in of each product, runs that meet, a fault inside a
// batch and a restore in progress.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { injectFault } from '../../support/fault.js';
import { inZone } from '../../support/zone.js';
import {
  runAutoArchive,
  zavArchiveCommit,
  zavGetOldSalesForArchive,
  LEDGER_PRUNED_KEY,
} from '../../../app/archive/archive-run.js';
import { zavArchiveCutoff } from '../../../app/lib/archive-months.js';
import { safetyFlags } from '../../../app/safety/index.js';
import { zavGetArchiveMonths } from '../../../app/lib/records.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { MemoryStorage } from '../store/memory-storage.js';

const NOW = new Date(2026, 2, 15, 12); // 15 March 2026, local noon: cut-off 1 March 2025
const FAST = { now: NOW, limits: { pauseMs: 0 } };
const local = (y, m, d, h = 12) => new Date(y, m - 1, d, h).toISOString();
const sale = (id, date, fields = {}) => ({
  id,
  date,
  branch: 'Main Branch',
  paymentMethod: 'Cash',
  totalPayable: 100,
  profit: 20,
  taxAmount: 5,
  taxMode: 'inclusive',
  creditAdded: 0,
  items: [{ product: { id: 1, name: 'Tea' }, ctn: 1, pcs: 0 }],
  sidePayments: [],
  ...fields,
});
const put = (store, list) => dbTx(store, 'readwrite', (s) => list.forEach((r) => s.put(structuredClone(r))));
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const ids = async (store) => (await all(store)).map((r) => r.id).sort((a, b) => a - b);

beforeEach(async () => {
  globalThis.localStorage = new MemoryStorage();
  await freshDb();
  await put('settings', [{ id: 1, archiveMonths: 12 }]);
});
afterEach(() => {
  delete globalThis.localStorage;
  safetyFlags._zavBkBusy = false;
});

describe('what is old and what may be archived', () => {
  test('the age limit and its cut-off', () => {
    for (const [rec, months] of [
      [{ archiveMonths: 2 }, 3],
      [{ archiveMonths: 24 }, 12],
      [{ archiveMonths: 'x', archiveYears: 1 }, 12],
      [{}, 12],
      [{ archiveMonths: 6 }, 6],
    ])
      assert.equal(zavGetArchiveMonths(rec), months, JSON.stringify(rec));
    assert.equal(zavArchiveCutoff(12, NOW), new Date(2025, 2, 1).toISOString());
  });

  const CASES = [
    // label, invoice, archived?
    ['cash, 28 Feb 2025', sale(1, local(2025, 2, 28)), true],
    ['digital, just before midnight', sale(2, local(2025, 2, 28, 23)), true],
    ['cash, 1 Mar 2025 local midnight', sale(3, local(2025, 3, 1, 0)), false],
    ['credit, however old', sale(4, local(2024, 1, 5), { paymentMethod: 'Credit' }), false],
    ['reversed', sale(5, local(2024, 1, 5), { isReversed: true, reversedAt: local(2024, 2, 5) }), false],
    ['cash still owing', sale(6, local(2024, 1, 5), { creditAdded: 10 }), false],
    ['date that does not parse', sale(7, '2024-13-45Tgarbage'), false],
  ];
  for (const zone of ['UTC', 'Asia/Karachi', 'America/Los_Angeles']) {
    test(`each kind of invoice (${zone})`, () =>
      inZone(zone, async () => {
        await freshDb();
        await put('settings', [{ id: 1, archiveMonths: 12 }]);
        const now = new Date(2026, 2, 15, 12);
        const at = (y, m, d, h = 12) => new Date(y, m - 1, d, h).toISOString();
        const list = CASES.map(([, inv]) => ({ ...inv }));
        list[0].date = at(2025, 2, 28);
        list[1].date = at(2025, 2, 28, 23);
        list[2].date = at(2025, 3, 1, 0);
        await put('sales', list);
        const run = await runAutoArchive({ now, limits: { pauseMs: 0 } });
        const left = await ids('sales');
        for (const [label, inv, archived] of CASES) assert.equal(!left.includes(inv.id), archived, label);
        assert.equal(run.archived, 2);
        const [summary] = await all('archived_summaries');
        assert.equal(summary.period, '2025-02');
        assert.equal(summary.invoiceCount, 2);
        assert.equal(summary.totalSales, 200);
        // The slim copies follow the invoices.
        assert.deepEqual(await ids('sales_slim'), left);
      }));
  }
});

test('the walk goes on past more invoices of one time than a chunk holds', async () => {
  const at = local(2024, 6, 1);
  const credit = Array.from({ length: 1005 }, (_, i) => sale(i + 1, at, { paymentMethod: 'Credit' }));
  await put('sales', [...credit, sale(2000, at), sale(2001, at), sale(2002, at)]);
  const cutoff = zavArchiveCutoff(12, NOW);
  const first = await zavGetOldSalesForArchive(cutoff, 2);
  assert.deepEqual(
    first.map((s) => s.id),
    [2000, 2001],
  );
  const next = await zavGetOldSalesForArchive(cutoff, 2, first.last);
  assert.deepEqual(
    next.map((s) => s.id),
    [2002],
  );
});

describe('runs that meet', () => {
  const OLD = Array.from({ length: 30 }, (_, i) => sale(i + 1, local(2024, 6, 1 + (i % 28))));

  test('two runs started together fold each invoice once, into one summary', async () => {
    await put('sales', OLD);
    const [a, b] = await Promise.all([runAutoArchive(FAST), runAutoArchive(FAST)]);
    assert.equal(a.archived + b.archived, 30);
    const summaries = await all('archived_summaries');
    assert.equal(summaries.length, 1);
    assert.equal(summaries[0].invoiceCount, 30);
    assert.equal(summaries[0].totalSales, 3000);
  });

  test('two batch commits of the same invoices fold them once', async () => {
    await put('sales', OLD);
    const cutoff = zavArchiveCutoff(12, NOW);
    const keys = OLD.map((s) => s.id);
    const results = await Promise.all([zavArchiveCommit(keys, cutoff, NOW), zavArchiveCommit(keys, cutoff, NOW)]);
    assert.deepEqual(results.map((r) => r.archived).sort(), [0, 30]);
    const [summary] = await all('archived_summaries');
    assert.equal(summary.invoiceCount, 30);
  });

  test('a batch folds the invoice as it is now, not as it was found', async () => {
    await put('sales', [sale(1, local(2024, 6, 1)), sale(2, local(2024, 6, 2))]);
    // Found as settled, then put on credit before the commit.
    await put('sales', [sale(2, local(2024, 6, 2), { paymentMethod: 'Credit', creditAdded: 100 })]);
    const done = await zavArchiveCommit([1, 2], zavArchiveCutoff(12, NOW), NOW);
    assert.equal(done.archived, 1);
    assert.deepEqual(await ids('sales'), [2]);
  });

  test('a second run adds to the month it already has', async () => {
    await put('sales', OLD.slice(0, 10));
    await runAutoArchive(FAST);
    await put('sales', OLD.slice(10));
    await runAutoArchive(FAST);
    const summaries = await all('archived_summaries');
    assert.equal(summaries.length, 1);
    assert.equal(summaries[0].invoiceCount, 30);
  });

  test('nothing is archived while a restore holds the busy flag', async () => {
    await put('sales', OLD);
    safetyFlags._zavBkBusy = true;
    const run = await runAutoArchive(FAST);
    assert.equal(run.archived, 0);
    assert.equal((await ids('sales')).length, 30);
  });
});

test('each branch keeps its own archived figures', async () => {
  await put('sales', [
    sale(1, local(2024, 6, 3)),
    sale(2, local(2024, 6, 4), { branch: 'City Branch', totalPayable: 70, paymentMethod: 'Digital' }),
    sale(3, local(2024, 6, 5), { branch: 'City Branch', totalPayable: 30 }),
  ]);
  const month = async (branch) => {
    const f = await getAlignedPeriodStats(null, [], '2024-06-01', '2024-06-30', branch);
    return [f.totalSales, f.totalInvoices, f.cashDrawer, f.digitalReceived, f.totalTax];
  };
  const beforeMain = await month('Main Branch');
  const beforeCity = await month('City Branch');
  assert.deepEqual(beforeCity, [100, 2, 30, 70, 10]);
  await runAutoArchive(FAST);
  assert.equal((await ids('sales')).length, 0);
  assert.deepEqual(await month('Main Branch'), beforeMain);
  assert.deepEqual(await month('City Branch'), beforeCity);
});

describe('a fault inside a batch', () => {
  test('leaves the batch whole at every step', async () => {
    const list = [sale(1, local(2024, 6, 1)), sale(2, local(2024, 7, 1)), sale(3, local(2024, 7, 2))];
    const cutoff = zavArchiveCutoff(12, NOW);
    let n = 1;
    for (; ; n += 1) {
      await freshDb();
      await put('sales', list);
      await put('archived_summaries', [
        { id: 9, year: 2024, month: 7, period: '2024-07', totalSales: 50, invoiceCount: 1 },
      ]);
      const fault = injectFault(n, { store: ['get', 'getAll', 'put', 'add', 'delete'] });
      let failed = false;
      try {
        await zavArchiveCommit([1, 2, 3], cutoff, NOW);
      } catch (err) {
        failed = /injected fault/.test(String(err?.message));
      } finally {
        fault.restore();
      }
      if (!failed) break;
      assert.deepEqual(await ids('sales'), [1, 2, 3], `fault ${n}`);
      assert.deepEqual(await ids('sales_slim'), [1, 2, 3], `fault ${n}`);
      const sums = await all('archived_summaries');
      assert.deepEqual(
        sums.map((s) => [s.id, s.totalSales]),
        [[9, 50]],
        `fault ${n}`,
      );
    }
    assert.ok(n > 8, `only ${n - 1} faults were met`);
    const sums = await all('archived_summaries');
    assert.deepEqual(sums.map((s) => [s.period, s.invoiceCount]).sort(), [
      ['2024-06', 1],
      ['2024-07', 3],
    ]);
  });
});

describe('the stock log', () => {
  const log = (id, productId, type, date, fields = {}) => ({
    id,
    productId,
    product: `P${productId}`,
    type,
    date,
    qtyChange: type === 'ADJUST_ADD' ? 10 : -1,
    cost: type === 'ADJUST_ADD' ? 40 : -4,
    supplier: 'Karim Traders',
    ...fields,
  });

  test('the first stock-in of each product stays, marked, and is never counted', async () => {
    await put('inventory_logs', [
      log(1, 1, 'ADJUST_SUBTRACT', local(2024, 1, 2)),
      log(2, 1, 'ADJUST_ADD', local(2024, 1, 5)),
      log(3, 1, 'ADJUST_ADD', local(2024, 2, 5)),
      log(4, 2, 'ADJUST_ADD', local(2024, 3, 5)),
      log(5, 2, 'CN_RETURN', local(2024, 3, 6)),
      log(6, 3, 'ADJUST_ADD', local(2025, 6, 1)), // after the cut-off
    ]);
    const first = await runAutoArchive(FAST);
    assert.equal(first.logs, 3);
    const kept = await all('inventory_logs');
    assert.deepEqual(
      kept.map((l) => [l.id, Boolean(l.archiveKeep)]),
      [
        [2, true],
        [4, true],
        [6, false],
      ],
    );
    const again = await runAutoArchive(FAST);
    assert.equal(again.logs, 0);
    const byPeriod = Object.fromEntries((await all('archived_summaries')).map((s) => [s.period, s]));
    assert.equal(byPeriod['2024-02'].purchases, 40);
    assert.deepEqual(byPeriod['2024-02'].bySupplier, { 'Karim Traders': 40 });
    assert.deepEqual(byPeriod['2024-02'].byProduct, { P1: { qty: 10, cost: 40 } });
    assert.equal(byPeriod['2024-03'].logCn, 1);
    assert.equal(byPeriod['2024-01'].logSub, 1);
    assert.equal(byPeriod['2024-01'].totalSales, 0);
  });

  test('settled ledger entries go once per device', async () => {
    const ledger = [
      { id: 'a', left: 0 },
      { id: 'b', left: 5 },
    ];
    await put('customers', [{ id: 1, name: 'A', balance: 5, creditLedger: ledger }]);
    await runAutoArchive(FAST);
    assert.deepEqual(
      (await all('customers'))[0].creditLedger.map((e) => e.id),
      ['b'],
    );
    assert.equal(globalThis.localStorage.getItem(LEDGER_PRUNED_KEY), '1');
    await put('customers', [{ id: 1, name: 'A', balance: 5, creditLedger: ledger }]);
    await runAutoArchive(FAST);
    assert.equal((await all('customers'))[0].creditLedger.length, 2);
  });
});
