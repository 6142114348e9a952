import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import {
  invalidateCache,
  zavCacheGet,
  zavCachePut,
  zavCached,
  CACHE_NAMES,
  CACHE_TTL_MS,
} from '../../../app/store/cache.js';

test('a write to a store drops exactly the caches it makes stale', () => {
  const table = [
    ['sales', ['sales', 'deadstock']],
    ['inventory_logs', ['inventory_logs', 'deadstock']],
    ['credit_notes', ['credit_notes']],
    ['trash', []],
    ['drafts', []],
    ['users', []],
    ['branches', []],
    ['business_names', []],
    ['products', ['lists']],
    ['customers', ['lists']],
    ['suppliers', ['lists']],
    ['lto', ['lists']],
    ['settings', ['lists']],
    ['archived_summaries', ['lists']],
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
    const load = () => {
      loads += 1;
      return Promise.resolve(['row']);
    };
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
