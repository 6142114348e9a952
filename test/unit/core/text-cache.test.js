import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { esc, debounce, fmtDate, fmtDateTime } from '../../../app/core/text.js';
import {
  invalidateCache, zavCacheGet, zavCachePut, zavCached, CACHE_NAMES, CACHE_TTL_MS,
} from '../../../app/core/cache.js';

test('text helpers', () => {
  const d = new Date(2024, 2, 7, 14, 5, 9);
  const cases = [
    [esc, `<a href="x">Tom & 'Jerry'</a>`, '&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;'],
    [esc, null, ''],
    [esc, 0, '0'],
    [fmtDate, '2024-03-07', '03/07/2024'],
    [fmtDate, ' 2024-12-31 ', '12/31/2024'],
    [fmtDate, d, '03/07/2024'],
    [fmtDate, d.toISOString(), '03/07/2024'],
    [fmtDate, 'next Tuesday', 'next Tuesday'],
    [fmtDate, '', ''],
    [fmtDateTime, d, `03/07/2024, ${d.toLocaleTimeString()}`],
    [fmtDateTime, 'soon', 'soon'],
  ];
  for (const [fn, input, expected] of cases) assert.equal(fn(input), expected, `${fn.name}(${input})`);
});

test('debounce runs once, with the last arguments, after the quiet time', () => {
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    const calls = [];
    const f = debounce((x) => calls.push(x), 80);
    f(1); mock.timers.tick(50); f(2); mock.timers.tick(79);
    assert.deepEqual(calls, []);
    mock.timers.tick(1);
    assert.deepEqual(calls, [2]);
  } finally {
    mock.timers.reset();
  }
});

test('a write to a store drops exactly the caches it makes stale', () => {
  const table = [
    ['sales', ['sales', 'deadstock']],
    ['inventory_logs', ['inventory_logs', 'deadstock']],
    ['credit_notes', ['credit_notes']],
    ['trash', []], ['drafts', []], ['users', []], ['branches', []], ['business_names', []],
    ['products', ['lists']], ['customers', ['lists']], ['suppliers', ['lists']], ['lto', ['lists']],
    ['settings', ['lists']], ['archived_summaries', ['lists']],
    [undefined, CACHE_NAMES],
  ];
  for (const [store, dropped] of table) {
    for (const name of CACHE_NAMES) zavCachePut(name, name);
    invalidateCache(store);
    const gone = CACHE_NAMES.filter((name) => zavCacheGet(name) === undefined);
    assert.deepEqual(gone.sort(), [...dropped].sort(), String(store));
  }
});

test('an entry lives 15 minutes; concurrent loads share one read', async () => {
  const now = mock.method(Date, 'now', () => 1000);
  try {
    invalidateCache();
    let loads = 0;
    const load = () => { loads += 1; return Promise.resolve(['row']); };
    const [a, b] = await Promise.all([zavCached('sales', load), zavCached('sales', load)]);
    assert.equal(loads, 1);
    assert.equal(a, b);
    now.mock.mockImplementation(() => 1000 + CACHE_TTL_MS - 1);
    await zavCached('sales', load);
    assert.equal(loads, 1);
    now.mock.mockImplementation(() => 1000 + CACHE_TTL_MS);
    await zavCached('sales', load);
    assert.equal(loads, 2);
  } finally {
    now.mock.restore();
  }
});
