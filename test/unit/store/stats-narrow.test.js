// The statistics read only the invoices that can change a range's figures;
// every record they load and every figure must equal the full walk over
// the whole store, whatever wrote the invoices.
import 'fake-indexeddb/auto';
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { zavLoadSalesForStats } from '../../../app/store/db-read.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { periodStats, dayInRange } from '../../../app/lib/stats-period.js';
import { zavSlimSale } from '../../../app/store/slim.js';
import { zavStatKeysAll } from '../../../app/lib/stats-keys.js';
import { freshDb, oldDb } from '../../support/fresh-db.js';

const B = 'Main Branch';
const DAY = 86400000;
const TODAY = '2025-06-15';
const RANGES = [
  ['today', TODAY, TODAY],
  ['a month', '2025-06-01', '2025-06-30'],
  ['a year', '2025-01-01', '2025-12-31'],
  ['all time', '', ''],
  ['up to a day', '', '2025-03-31'],
];

// A small shop over 500 days: one in three sales on credit, most of it paid
// off later by side payments, some still owing, some reversed, two branches.
function seededSales() {
  let seed = 7;
  const rnd = () => {
    seed = (seed * 48271) % 2147483647;
    return seed / 2147483647;
  };
  const cents = (max) => Math.round(rnd() * max * 100) / 100;
  const end = Date.parse(`${TODAY}T20:00:00.000Z`);
  const out = [];
  for (let i = 0; i < 900; i++) {
    const t = end - Math.floor(rnd() * 500 * DAY);
    const total = cents(900) + 1;
    const method = ['Cash', 'Digital', 'Credit'][i % 3];
    const inv = {
      date: new Date(t).toISOString(),
      branch: rnd() < 0.9 ? B : 'North',
      paymentMethod: method,
      customerId: method === 'Credit' ? 1 + (i % 17) : null,
      totalPayable: total,
      profit: cents(90),
      taxAmount: cents(20),
      taxMode: rnd() < 0.5 ? 'inclusive' : 'exclusive',
      ltoDiscount: cents(5),
      cashDiscount: 0,
      wholesaleDiscount: 0,
      specialDiscount: 0,
      isReversed: rnd() < 0.03,
      tenderedAmount: total,
      tenderedMethod: 'Cash',
      creditAdded: 0,
      originalCreditAdded: 0,
      sidePayments: [],
      items: [{ product: { id: i % 40, name: `P${i % 40}`, piecesPerCarton: 12 }, ctn: 1, pcs: 2 }],
    };
    if (method === 'Credit') {
      const paid = Math.round(total * rnd() * 30) / 100;
      inv.tenderedAmount = paid;
      inv.originalCreditAdded = Math.round((total - paid) * 100) / 100;
      let owed = inv.originalCreditAdded;
      const settles = rnd() < 0.85;
      const parts = settles ? 1 + Math.floor(rnd() * 3) : Math.floor(rnd() * 2);
      for (let p = 0; p < parts; p++) {
        const amount = settles && p === parts - 1 ? owed : Math.round(owed * 40) / 100;
        const when = new Date(Math.min(end, t + (1 + Math.floor(rnd() * 90)) * DAY)).toISOString();
        inv.sidePayments.push({
          date: rnd() < 0.5 ? when.slice(0, 10) : when,
          amount,
          method: rnd() < 0.5 ? 'Cash' : 'Digital',
        });
        inv.tenderedAmount = Math.round((inv.tenderedAmount + amount) * 100) / 100;
        owed = Math.round((owed - amount) * 100) / 100;
      }
      inv.creditAdded = owed;
    }
    out.push(inv);
  }
  return out;
}

const CUSTOMERS = [
  { id: 3, creditAdjustments: [{ source: 'customer_directory', adjustment: -40, date: `${TODAY}T10:00:00.000Z` }] },
];
const OPTIONS = { loadCreditNotes: async () => [], summaries: [] };
const figures = ({ filtered, branchSales, ...rest }) => rest;
const all = () => dbTx('sales', 'readonly', (s) => s.getAll());

// The full walk: every stored invoice, and those the loader must return.
function fullWalk(stored, from, to) {
  const wanted = stored.filter(
    (inv) =>
      dayInRange(inv.date, from, to) ||
      Number(inv.creditAdded) > 0 ||
      (inv.sidePayments || []).some((p) => dayInRange(p?.date, from, to)),
  );
  const stats = periodStats({
    sales: stored,
    customers: CUSTOMERS,
    from,
    to,
    branch: B,
    creditNotes: [],
    summaries: [],
  });
  return { records: wanted.map(zavSlimSale), stats: figures(stats) };
}

async function assertMatchesFullWalk(when) {
  const stored = await all();
  for (const [name, from, to] of RANGES) {
    const { records, stats } = fullWalk(stored, from, to);
    const loaded = await zavLoadSalesForStats(from, to);
    assert.deepEqual(
      loaded.slice().sort((a, b) => a.id - b.id),
      records,
      `${when}, ${name}: records`,
    );
    const fromLoaded = await getAlignedPeriodStats(loaded, CUSTOMERS, from, to, B, OPTIONS);
    assert.deepEqual(figures(fromLoaded), stats, `${when}, ${name}: figures from the loaded invoices`);
    const streamed = await getAlignedPeriodStats(null, CUSTOMERS, from, to, B, OPTIONS);
    assert.deepEqual(streamed, stats, `${when}, ${name}: figures read in batches`);
  }
}

// Version 11: the same stores without the derived keys and their indexes.
async function version11Db(sales) {
  await oldDb(11, { sales: ['date', 'customerId', 'paymentMethod'] }, (tx) => {
    for (const s of sales) tx.objectStore('sales').add(s);
  });
}

describe('statistics that read only their range', () => {
  test('equal the full walk on a database upgraded from version 11', async () => {
    const seed = seededSales();
    await version11Db(seed);
    state.storageMode = 'indexeddb';
    await initDB();
    const stored = await all();
    assert.equal(stored.length, seed.length);
    assert.ok(
      stored.some((s) => s.statKeys?.[0] === 1) && stored.some((s) => typeof s.statKeys?.at(-1) === 'string'),
      'the upgrade derived the keys',
    );
    // The upgrade changes no figure: the same walk over the records as they were before it.
    for (const [name, from, to] of RANGES) {
      const before = figures(
        periodStats({ sales: seed, customers: CUSTOMERS, from, to, branch: B, creditNotes: [], summaries: [] }),
      );
      assert.deepEqual(await getAlignedPeriodStats(null, CUSTOMERS, from, to, B, OPTIONS), before, name);
    }
    await assertMatchesFullWalk('after the upgrade');
  });

  test('equal the full walk after a side payment, a settlement and a restore', async () => {
    await freshDb();
    for (const s of seededSales()) await dbTx('sales', 'readwrite', (st) => st.add(s));
    await assertMatchesFullWalk('new database');
    const owing = (await all()).filter(
      (s) => s.creditAdded > 0 && s.date < '2025-01-01' && s.branch === B && !s.isReversed,
    );
    assert.ok(owing.length >= 2, 'the seed has old invoices that still owe');

    // A side payment today on an invoice from last year.
    const [first, second] = owing;
    first.sidePayments.push({ date: TODAY, amount: 10, method: 'Digital' });
    first.creditAdded = Math.round((first.creditAdded - 10) * 100) / 100;
    await dbTx('sales', 'readwrite', (s) => s.put(first));
    const todays = await zavLoadSalesForStats(TODAY, TODAY);
    assert.ok(todays.some((s) => s.id === first.id));
    await assertMatchesFullWalk('after a side payment');

    // Settling another one: it no longer owes and is found only through its payment day.
    second.sidePayments.push({ date: '2025-06-02T08:00:00.000Z', amount: second.creditAdded, method: 'Cash' });
    second.creditAdded = 0;
    second.status = 'Paid';
    await dbTx('sales', 'readwrite', (s) => s.put(second));
    const owingKeys = await dbTx('sales', 'readonly', (s) => s.index('statKeys').getAllKeys(1));
    assert.equal(owingKeys.includes(second.id), false);
    assert.ok(!(await zavLoadSalesForStats(TODAY, TODAY)).some((s) => s.id === second.id));
    assert.ok((await zavLoadSalesForStats('2025-06-01', '2025-06-30')).some((s) => s.id === second.id));
    await assertMatchesFullWalk('after a settlement');

    // A restore writes a file's invoices as they are (no derived keys, or stale ones) after the fill.
    const file = JSON.parse(JSON.stringify(await all()));
    for (const s of file) {
      delete s.statKeys;
    }
    file[0].statKeys = ['1999-01-01'];
    file[1].statKeys = [1];
    zavStatKeysAll(file);
    await dbTx('sales', 'readwrite', (st) => {
      st.clear();
      for (const x of file) st.put(x);
    });
    await assertMatchesFullWalk('after a restore');
  });

  test('the loader finds every invoice that still owes, however many batches of them', async () => {
    await freshDb();
    const owing = Array.from({ length: 1100 }, (_, i) => ({
      date: '2024-02-01T10:00:00.000Z',
      branch: B,
      paymentMethod: 'Credit',
      customerId: 1,
      totalPayable: 10,
      creditAdded: 5 + i,
      sidePayments: [],
    }));
    await dbTx('sales', 'readwrite', (st) => {
      for (const inv of owing) st.add(inv);
    });
    const loaded = await zavLoadSalesForStats(TODAY, TODAY);
    assert.equal(loaded.length, owing.length);
    assert.deepEqual(
      loaded.map((s) => s.creditAdded).sort((a, b) => a - b),
      owing.map((s) => s.creditAdded),
    );
  });
});
