// Paged reads newest first: the first page comes from the cursor before any
// count, the background count equals a full count, and a count that comes
// in after a newer query is never handed on.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { zavIndexPage, zavPagedNewest } from '../../../app/store/db-page.js';
import { zavSpecMatch } from '../../../app/lib/ranges.js';
import { freshDb } from '../../support/fresh-db.js';

const TOTAL = 130;
const PAGE = 50;
// Dates repeat every 40 ids, so ties must come newest id first as a backwards cursor gives them.
const dateOf = (id) => new Date(Date.UTC(2026, 0, 1) + (id % 40) * 3600000).toISOString();
const recordOf = (id) => ({ id, date: dateOf(id), paymentMethod: id % 3 ? 'Cash' : 'Credit' });

// What the old count-then-cursor read gave: every match sorted newest first.
function expected(index, spec) {
  const all = Array.from({ length: TOTAL }, (_, i) => recordOf(i + 1)).filter((r) => zavSpecMatch(r[index], spec));
  return all.sort((a, b) => (a[index] < b[index] ? 1 : a[index] > b[index] ? -1 : b.id - a.id)).map((r) => r.id);
}

const ids = (rows) => rows.map((r) => r.id);

describe('pages before counts', () => {
  before(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (let id = 1; id <= TOTAL; id++) s.put(recordOf(id));
    });
  });

  const CASES = [
    // index, spec, page -> total known with the page
    ['date', null, 1, false],
    ['date', null, 3, true], // short last page: 30 rows tell the count
    ['date', { lo: dateOf(10), hi: dateOf(30), hiOpen: true }, 1, false], // 60 matches: full page, count follows
    ['date', { lo: dateOf(10), hi: dateOf(30), hiOpen: true }, 2, true],
    ['date', { lo: dateOf(38) }, 1, true], // 6 matches: one short page
    ['paymentMethod', { eq: 'Credit' }, 1, true], // 43 matches: under a page
    ['paymentMethod', { eq: 'Cash' }, 2, true],
    ['paymentMethod', { eq: 'None' }, 1, true],
  ];
  for (const [index, spec, page, knownAtOnce] of CASES) {
    test(`${index} ${JSON.stringify(spec)} page ${page}`, async () => {
      const want = expected(index, spec);
      const got = await zavPagedNewest('sales', index, spec, page, PAGE);
      assert.deepEqual(ids(got.rows), want.slice((page - 1) * PAGE, page * PAGE));
      assert.equal(got.total !== null, knownAtOnce, 'whether the page waited for nothing but the cursor');
      const totalPages = Math.max(1, Math.ceil(want.length / PAGE));
      assert.deepEqual(await got.counting, { total: want.length, totalPages });
    });
  }

  test('a page past the end waits for the count and shows the last page', async () => {
    const got = await zavPagedNewest('sales', 'date', null, 9, PAGE);
    assert.deepEqual([got.page, got.total, ids(got.rows)], [3, TOTAL, expected('date', null).slice(100)]);
  });

  test('a count is kept until the store is written, then counted again', async () => {
    const first = await zavIndexPage('sales', 'date', null, 0, PAGE);
    assert.equal(await first.counting, TOTAL);
    const again = await zavIndexPage('sales', 'date', null, PAGE, PAGE);
    assert.equal(again.total, TOTAL, 'the kept count comes with the next page');
    await dbTx('sales', 'readwrite', (s) => s.put(recordOf(TOTAL + 1)));
    const after = await zavIndexPage('sales', 'date', null, 0, PAGE);
    assert.deepEqual([after.total, await after.counting], [null, TOTAL + 1]);
    await dbTx('sales', 'readwrite', (s) => s.delete(TOTAL + 1));
  });

  test('a late count is never handed on once a newer query began', async () => {
    let seq = 0;
    const query = (spec) => {
      const mine = ++seq;
      return zavPagedNewest('sales', 'date', spec, 1, PAGE, { current: () => mine === seq });
    };
    const older = await query({ lo: dateOf(0) });
    const newer = await query({ lo: dateOf(5) });
    assert.equal(await older.counting, null);
    assert.equal((await newer.counting).total, expected('date', { lo: dateOf(5) }).length);
  });
});
