// Slimming takes the lines of old credit invoices only from customers who
// have stayed at zero for 30 days without new credit.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { zavSlimSettledCredit, zavSlimMsg, SLIM_KEYS } from '../../../app/archive/slim-run.js';
import { zavScheduleSlim } from '../../../app/archive/schedule.js';
import { zavGetSlimMonths } from '../../../app/lib/archive-months.js';
import { localDayKey } from '../../../app/lib/ranges.js';
import { MemoryStorage } from '../store/memory-storage.js';

const NOW = new Date('2026-06-15T12:00:00.000Z'); // 12 months kept: cut-off 1 June 2025
const DAY = 86400000;
const ago = (days) => new Date(NOW.getTime() - days * DAY).toISOString();
const FAST = { now: NOW, limits: { pauseMs: 0 } };
const credit = (id, customerId, date, fields = {}) => ({
  id,
  date,
  customerId,
  branch: 'Main Branch',
  paymentMethod: 'Credit',
  totalPayable: 100,
  creditAdded: 0,
  items: [{ product: { id: 1, name: 'Tea' }, ctn: 1, pcs: 0 }],
  freePiecesApplied: [{ productId: 1, qty: 1 }],
  sidePayments: [{ date: '2025-01-20', amount: 100, method: 'Cash' }],
  ...fields,
});
const put = (store, list) => dbTx(store, 'readwrite', (s) => list.forEach((r) => s.put(structuredClone(r))));
const get = (store, id) => dbTx(store, 'readonly', (s) => s.get(id));

beforeEach(async () => {
  globalThis.localStorage = new MemoryStorage();
  await freshDb();
  await put('settings', [{ id: 1, slimMonths: 12 }]);
});
afterEach(() => delete globalThis.localStorage);

describe('who is slimmed', () => {
  const CASES = [
    // label, customer, extra invoices, slimmed?, counted as
    ['at zero for 31 days', { slimZeroSince: ago(31) }, [], true, 'customers'],
    ['at zero for 29 days', { slimZeroSince: ago(29) }, [], false, 'waiting'],
    ['never seen at zero', {}, [], false, 'watching'],
    ['a credit invoice after the marker', { slimZeroSince: ago(40) }, [credit(9, 1, ago(10))], false, 'waiting'],
    [
      'a directory change after the marker',
      { slimZeroSince: ago(40), creditAdjustments: [{ date: ago(5), adjustment: 10 }] },
      [],
      false,
      'waiting',
    ],
  ];
  for (const [label, fields, extra, slimmed, counted] of CASES) {
    test(label, async () => {
      await put('customers', [{ id: 1, name: 'A', balance: 0, ...fields }]);
      await put('sales', [credit(1, 1, '2025-01-10T10:00:00.000Z'), ...extra]);
      const run = await zavSlimSettledCredit(FAST);
      assert.ok(run.ok);
      assert.equal(run[counted], 1, JSON.stringify(run));
      const inv = await get('sales', 1);
      assert.equal(Boolean(inv.slimmed), slimmed);
      assert.equal(Array.isArray(inv.items), !slimmed);
      if (slimmed) {
        assert.equal(inv.itemCount, 1);
        assert.equal(inv.freePiecesApplied, undefined);
        assert.equal(inv.totalPayable, 100);
        assert.deepEqual(inv.sidePayments, credit(1, 1, '').sidePayments);
      }
    });
  }

  test('a credit invoice newer than the cut-off keeps its lines', async () => {
    await put('customers', [{ id: 1, name: 'A', balance: 0, slimZeroSince: ago(40) }]);
    await put('sales', [credit(1, 1, '2025-05-31T10:00:00.000Z'), credit(2, 1, '2025-06-02T10:00:00.000Z')]);
    await zavSlimSettledCredit(FAST);
    assert.equal((await get('sales', 1)).slimmed, true);
    assert.ok(Array.isArray((await get('sales', 2)).items));
  });

  test('a customer who owes again loses the marker and keeps the lines', async () => {
    await put('customers', [{ id: 1, name: 'A', balance: 50, slimZeroSince: ago(60) }]);
    await put('sales', [credit(1, 1, '2025-01-10T10:00:00.000Z')]);
    const run = await zavSlimSettledCredit(FAST);
    assert.equal(run.invoices, 0);
    assert.equal((await get('customers', 1)).slimZeroSince, undefined);
    assert.ok(Array.isArray((await get('sales', 1)).items));
  });
});

test('the age limit and the message', () => {
  for (const [v, months] of [
    [undefined, 12],
    [5, 6],
    [6, 6],
    [36, 36],
    [37, 36],
  ])
    assert.equal(zavGetSlimMonths({ slimMonths: v }), months);
  assert.match(zavSlimMsg(), /^This invoice is settled history\./);
});

test('the daily run waits for the day’s folder backup and runs once', async () => {
  await put('customers', [{ id: 1, name: 'A', balance: 0, slimZeroSince: ago(31) }]);
  await put('sales', [credit(1, 1, '2025-01-10T10:00:00.000Z')]);
  assert.equal(await zavScheduleSlim(NOW), false);
  assert.ok(Array.isArray((await get('sales', 1)).items));
  globalThis.localStorage.setItem('zav_autobk_last_day', localDayKey(NOW));
  assert.equal(await zavScheduleSlim(NOW), true);
  assert.equal((await get('sales', 1)).slimmed, true);
  assert.equal(globalThis.localStorage.getItem(SLIM_KEYS.lastDay), localDayKey(NOW));
  assert.equal(await zavScheduleSlim(NOW), false);
});
