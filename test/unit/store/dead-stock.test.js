import 'fake-indexeddb/auto';
import { test, describe, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { initDB } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { invalidateCache } from '../../../app/store/cache.js';
import * as read from '../../../app/store/db-read.js';
import { zavGetDeadStockData, zavDsForgetState, DS_STATE_KEY } from '../../../app/store/dead-stock.js';

class Storage {
  constructor() {
    this.map = new Map();
    this.full = false;
  }
  getItem(k) {
    return this.map.has(k) ? this.map.get(k) : null;
  }
  setItem(k, v) {
    if (this.full) throw new Error('QuotaExceededError');
    this.map.set(k, String(v));
  }
  removeItem(k) {
    this.map.delete(k);
  }
}

// Writes records with explicit keys in one transaction (fast for thousands).
function putAll(store, records, { clear = false } = {}) {
  return new Promise((resolve, reject) => {
    const tx = state.db.transaction(store, 'readwrite');
    const os = tx.objectStore(store);
    if (clear) os.clear();
    for (const r of records) os.put(r);
    tx.oncomplete = () => {
      invalidateCache(store);
      resolve();
    };
    tx.onerror = () => reject(tx.error);
  });
}

const line = (id) => ({ product: { id, name: `P${id}`, piecesPerCarton: 1 }, ctn: 1, pcs: 0 });
const sale = (id, date, productIds, extra = {}) => ({
  id,
  date,
  branch: 'Main Branch',
  items: productIds.map(line),
  ...extra,
});

// Counts the batch reads and pauses of one scan.
function recorder(storage) {
  const calls = { reads: [], pauses: 0, firstBuild: 0 };
  return {
    calls,
    env: {
      storage,
      readBatch: (store, after, count) => {
        calls.reads.push([store, after, count]);
        return read.zavDsReadBatch(store, after, count);
      },
      pause: async (ms) => {
        assert.equal(ms, 30);
        calls.pauses += 1;
      },
      onFirstBuild: () => {
        calls.firstBuild += 1;
      },
    },
  };
}

const byProduct = (result) => Object.fromEntries(result.sales.map((s) => [s.lite[0][0], s.date]));
const byName = (result) => Object.fromEntries(result.logs.map((l) => [l.product, l.date]));

describe('dead-stock data', () => {
  const storage = new Storage();
  before(async () => {
    await initDB();
  });
  beforeEach(() => invalidateCache('sales'));

  test('first build: latest sale per product, first stock in per name, in batches of 1,500', async () => {
    const sales = [];
    for (let id = 1; id <= 3001; id += 1)
      sales.push(sale(id, new Date(Date.UTC(2024, 0, 1) + id * 60000).toISOString(), [id % 3]));
    sales[2999].isReversed = true; // id 3000, product 0: its sale does not count
    sales.push(sale(3002, '2024-01-05T00:00:00.000Z', [])); // no lines
    await putAll('sales', sales);
    await putAll('inventory_logs', [
      { id: 1, type: 'ADJUST_ADD', product: 'P1', date: '2023-05-01T00:00:00.000Z' },
      { id: 2, type: 'ADJUST_ADD', product: 'P1', date: '2023-04-01T00:00:00.000Z' },
      { id: 3, type: 'ADJUST_SUBTRACT', product: 'P2', date: '2023-01-01T00:00:00.000Z' },
      { id: 4, type: 'ADJUST_ADD', product: 'P2', date: 'not a date' },
    ]);
    const { calls, env } = recorder(storage);
    const result = await zavGetDeadStockData(env);
    assert.equal(calls.firstBuild, 1);
    assert.deepEqual(calls.reads, [
      ['sales', null, 1500],
      ['sales', 1500, 1500],
      ['sales', 3000, 1500],
      ['inventory_logs', null, 1500],
    ]);
    assert.equal(calls.pauses, 2);
    const at = (id) => new Date(Date.UTC(2024, 0, 1) + id * 60000).toISOString();
    assert.deepEqual(byProduct(result), { 0: at(2997), 1: at(3001), 2: at(2999) });
    assert.deepEqual(byName(result), { P1: '2023-04-01T00:00:00.000Z' });
    const saved = JSON.parse(storage.getItem(DS_STATE_KEY));
    assert.deepEqual(
      [saved.lastSaleId, saved.lastSaleDate, saved.lastLogId, saved.built],
      [3002, '2024-01-05T00:00:00.000Z', 4, true],
    );
    // Within 15 minutes the same result comes back without reading.
    assert.equal(await zavGetDeadStockData(env), result);
    assert.equal(calls.reads.length, 4);
  });

  test('later builds read only what was added, also after a reload', async () => {
    await putAll('sales', [sale(3003, '2024-02-01T00:00:00.000Z', [1, 7])]);
    zavDsForgetState(); // a new page life reads the stored state
    const { calls, env } = recorder(storage);
    const result = await zavGetDeadStockData(env);
    assert.equal(calls.firstBuild, 0);
    assert.deepEqual(
      calls.reads.filter(([s]) => s === 'sales').map(([, after]) => after),
      [3001, 3002],
    );
    assert.equal(byProduct(result)[1], '2024-02-01T00:00:00.000Z');
    assert.equal(byProduct(result)[7], '2024-02-01T00:00:00.000Z');
  });

  test('restoring a different database starts from scratch', async () => {
    // Same keys, other invoices: the one under the last key read has another date.
    await putAll('sales', [sale(1, '2025-03-01T00:00:00.000Z', [9]), sale(3003, '2025-03-02T00:00:00.000Z', [9])], {
      clear: true,
    });
    await putAll('inventory_logs', [], { clear: true });
    const { calls, env } = recorder(storage);
    const result = await zavGetDeadStockData(env);
    assert.equal(calls.firstBuild, 1);
    assert.deepEqual(byProduct(result), { 9: '2025-03-02T00:00:00.000Z' });
    assert.deepEqual(result.logs, []);
  });

  test('a smaller restored database also starts from scratch; a full storage keeps the state in memory', async () => {
    await putAll('sales', [sale(1, '2025-04-01T00:00:00.000Z', [4])], { clear: true });
    storage.full = true;
    const { calls, env } = recorder(storage);
    const result = await zavGetDeadStockData(env);
    assert.equal(calls.firstBuild, 1);
    assert.deepEqual(byProduct(result), { 4: '2025-04-01T00:00:00.000Z' });
    storage.full = false;
  });

  test('a stored state without its maps, or with keys that are not numbers, is replaced', async () => {
    for (const stored of [
      { lastSaleId: 1, built: true },
      { lastSaleId: 'x', lastLogId: null, last: {}, first: {}, built: true },
    ]) {
      zavDsForgetState();
      invalidateCache('sales');
      storage.setItem(DS_STATE_KEY, JSON.stringify(stored));
      const { calls, env } = recorder(storage);
      await zavGetDeadStockData(env);
      assert.equal(calls.firstBuild, 1);
      assert.deepEqual(calls.reads[0], ['sales', null, 1500]);
    }
  });

  test('a scan that starts while another runs waits for it', async () => {
    const log = [];
    let release;
    const gate = new Promise((resolve) => {
      release = resolve;
    });
    const env = (tag, wait) => ({
      storage,
      pause: async () => {},
      onFirstBuild: () => {},
      maxKey: async (store) => {
        log.push(tag);
        if (wait) await gate;
        return read.zavDsMaxKey(store);
      },
      readBatch: async (store, after, count) => {
        log.push(tag);
        return read.zavDsReadBatch(store, after, count);
      },
    });
    const first = zavGetDeadStockData(env('A', true));
    invalidateCache('sales'); // a sale was saved meanwhile
    const second = zavGetDeadStockData(env('B', false));
    await new Promise((resolve) => {
      setImmediate(resolve);
    });
    assert.deepEqual(log, ['A']);
    release();
    await Promise.all([first, second]);
    assert.equal(log.indexOf('B'), log.lastIndexOf('A') + 1);
  });
});
