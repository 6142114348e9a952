// Archiving and slimming change no figure: on three seeded years every
// dashboard text, Z report line, customer balance and statement closing is
// the same before and after, for each whole month, each year and all time.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { freshDb } from '../../support/fresh-db.js';
import { inZone } from '../../support/zone.js';
import { seedHistory, HISTORY_BRANCH, HISTORY_NOW } from '../../support/history.js';
import { getAlignedPeriodStats } from '../../../app/store/stats.js';
import { zavLoadPurchaseLogs, zavLoadCustomerSales } from '../../../app/store/db-read.js';
import { periodFigures, purchasesTotal, dashboardTexts, zReportSections } from '../../../app/lib/period-figures.js';
import { buildStatement } from '../../../app/lib/statement.js';
import { runAutoArchive } from '../../../app/archive/archive-run.js';
import { zavSlimSettledCredit } from '../../../app/archive/slim-run.js';

const NOW = new Date(HISTORY_NOW);
const FAST = { limits: { pauseMs: 0 } };
const pad = (n) => String(n).padStart(2, '0');
const lastDay = (y, m) => new Date(Date.UTC(y, m, 0)).getUTCDate();

// Every whole month of the three years, each year, and all time.
const RANGES = [['all time', '', '']];
for (const y of [2024, 2025, 2026]) {
  RANGES.push([`${y}`, `${y}-01-01`, `${y}-12-31`]);
  for (let m = 1; m <= 12; m += 1)
    RANGES.push([`${y}-${pad(m)}`, `${y}-${pad(m)}-01`, `${y}-${pad(m)}-${pad(lastDay(y, m))}`]);
}

async function seed() {
  await freshDb();
  const h = seedHistory();
  const put = (store, list) => dbTx(store, 'readwrite', (s) => list.forEach((r) => s.put(structuredClone(r))));
  await put('products', h.products);
  await put('customers', h.customers);
  await put('sales', h.sales);
  await put('credit_notes', h.creditNotes);
  await put('inventory_logs', h.logs);
  await put('archived_summaries', h.summaries);
  await put('settings', [h.settings]);
  return h;
}

async function figures() {
  const customers = await dbTx('customers', 'readonly', (s) => s.getAll());
  const out = {};
  for (const [name, from, to] of RANGES) {
    const purchases = purchasesTotal(await zavLoadPurchaseLogs(from, to), from, to);
    const f = periodFigures(await getAlignedPeriodStats(null, customers, from, to, HISTORY_BRANCH), purchases);
    out[name] = { dashboard: dashboardTexts(f, 'Rs'), z: zReportSections(f, 'Rs'), leftOut: f.archivedLeftOut };
  }
  const notes = await dbTx('credit_notes', 'readonly', (s) => s.getAll());
  for (const c of customers) {
    const mine = notes.filter((n) => n.customerId === c.id);
    const statement = buildStatement(c, await zavLoadCustomerSales(c.id), mine);
    out[`customer ${c.id}`] = { balance: c.balance, closing: statement.closing };
  }
  return out;
}

const count = (store) => dbTx(store, 'readonly', (s) => s.count());

for (const zone of ['UTC', 'Asia/Karachi']) {
  describe(`three years archived and slimmed (${zone})`, () => {
    const seen = {};
    before(() =>
      inZone(zone, async () => {
        await seed();
        seen.before = await figures();
        seen.sales = await count('sales');
        seen.logs = await count('inventory_logs');
        seen.run = await runAutoArchive({ ...FAST, now: NOW });
        seen.archived = await figures();
        seen.slim = await zavSlimSettledCredit({ ...FAST, now: NOW });
        seen.slimmed = await figures();
        seen.partial = await getAlignedPeriodStats(null, [], '2025-03-15', '2025-04-30', HISTORY_BRANCH);
      }),
    );

    test('the archive and slimming did their work', () => {
      assert.ok(seen.run.archived > 500, `archived ${seen.run.archived}`);
      assert.ok(seen.run.logs > 300, `logs ${seen.run.logs}`);
      assert.equal(seen.run.months.length, 24);
      assert.ok(seen.slim.ok && seen.slim.invoices > 10, JSON.stringify(seen.slim));
    });

    for (const [name] of RANGES) {
      test(`${name}: every figure as before`, () => {
        assert.deepEqual(seen.archived[name], seen.before[name]);
        assert.deepEqual(seen.slimmed[name], seen.before[name]);
      });
    }

    test('every balance and statement closing as before', () => {
      for (const key of Object.keys(seen.before).filter((k) => k.startsWith('customer'))) {
        assert.deepEqual(seen.archived[key], seen.before[key], key);
        assert.deepEqual(seen.slimmed[key], seen.before[key], key);
      }
    });

    test('an archived month partly inside a range is named as left out', () => {
      assert.deepEqual(seen.partial.archivedLeftOut, ['2025-03']);
    });
  });
}
