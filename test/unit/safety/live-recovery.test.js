// Live recovery on the real data store (fake-indexeddb) and a recovery
// folder in memory behind the host's calls: what a write marks, that the
// marks are saved when the write commits, and what a save puts in the folder.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { MemoryStorage } from '../store/memory-storage.js';
import { dbTx, zavCommit, zavIdbReq } from '../../../app/store/db.js';
import {
  ZAV_RC_DIRTY_CAP,
  dirtyMapText,
  forgetDirty,
  loadDirtyMap,
  watchCommits,
  zavRcMarkBucket,
} from '../../../app/safety/recovery/dirty.js';
import { rcState, resetFolderFlags } from '../../../app/safety/recovery/rc-state.js';
import { GuardRefusal, zavRcChunkSave } from '../../../app/safety/recovery/chunk-save.js';
import { GUARD_EMPTY_APP } from '../../../app/lib/rc-commit.js';
import { ZAV_RC_STORES } from '../../../app/lib/backup-format.js';

globalThis.localStorage = new MemoryStorage();
let changes = 0;
watchCommits(
  () => true,
  () => (changes += 1),
);

/** The host's named-file calls over a Map; `puts` lists every name written. */
function memHost() {
  const files = new Map();
  const puts = [];
  return {
    files,
    puts,
    writeRecoveryFile: () => true,
    rcPut: (n, t) => (puts.push(n), files.set(n, t), true),
    rcGet: (n) => files.get(n) ?? '',
    rcDelete: (n) => (files.delete(n), true),
    rcList: () => JSON.stringify([...files.keys()]),
  };
}

const saved = () => JSON.parse(localStorage.getItem('zav_rc_dirty_v1'));

beforeEach(async () => {
  await freshDb();
  forgetDirty();
  resetFolderFlags();
  localStorage.clear();
  changes = 0;
});

test('a committed write is marked and saved before the caller hears of it', async () => {
  const cases = [
    ['put invoice 1234', () => dbTx('sales', 'readwrite', (s) => s.put({ id: 1234 })), { a: [], m: { sales: [2] } }],
    [
      'a sale over two stores',
      () =>
        zavCommit(['sales', 'products'], async (tx) => {
          await zavIdbReq(tx.objectStore('products').put({ id: 7, stock: 1 }));
          await zavIdbReq(tx.objectStore('sales').add({ id: 3, total: 5 }));
        }),
      { a: [], m: { products: [0], sales: [0] } },
    ],
    [
      'a key range',
      () => dbTx('sales', 'readwrite', (s) => s.delete(IDBKeyRange.bound(0, 1499))),
      { a: [], m: { sales: [0, 1, 2] } },
    ],
    [
      'an open range',
      () => dbTx('sales', 'readwrite', (s) => s.delete(IDBKeyRange.lowerBound(10))),
      { a: ['sales'], m: {} },
    ],
    ['clear', () => dbTx('customers', 'readwrite', (s) => s.clear()), { a: ['customers'], m: {} }],
    [
      'a text key',
      () => dbTx('settings', 'readwrite', (s) => s.put({ id: 'tax', v: 1 })),
      { a: [], m: { settings: ['o'] } },
    ],
  ];
  for (const [what, write, want] of cases) {
    forgetDirty();
    await write();
    assert.deepEqual(saved(), want, what);
  }
  assert.equal(changes, cases.length);
});

test('a cursor update marks its record; an aborted write marks nothing', async () => {
  await dbTx('sales', 'readwrite', (s) => s.put({ id: 600, total: 1 }));
  forgetDirty();
  await dbTx(
    'sales',
    'readwrite',
    (s) =>
      new Promise((resolve) => {
        s.openCursor().onsuccess = (e) => {
          const c = e.target.result;
          if (!c) return resolve();
          c.update({ ...c.value, total: 2 });
          return c.continue();
        };
      }),
  );
  assert.deepEqual(saved(), { a: [], m: { sales: [1] } });
  forgetDirty();
  await assert.rejects(
    dbTx('sales', 'readwrite', (s) => {
      s.put({ id: 5000 });
      throw new Error('changed my mind');
    }),
  );
  assert.equal(localStorage.getItem('zav_rc_dirty_v1'), null);
  assert.equal(dirtyMapText(), '{"a":[],"m":{}}');
});

test('the saved map lists 20,000 buckets one by one, and one more as "full"', () => {
  for (const extra of [0, 1]) {
    forgetDirty();
    for (let b = 0; b < ZAV_RC_DIRTY_CAP + extra; b += 1) zavRcMarkBucket('sales', b);
    const text = dirtyMapText();
    if (extra) assert.equal(text, '{"full":1}');
    else assert.equal(JSON.parse(text).m.sales.length, ZAV_RC_DIRTY_CAP);
    forgetDirty();
    loadDirtyMap(text);
    assert.equal(JSON.parse(dirtyMapText()).a.length, extra ? ZAV_RC_STORES.length : 0);
  }
});

test('a save writes the folder whole once, then only the changed file', async () => {
  const host = memHost();
  globalThis.ZAVStorage = host;
  await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'Tea' }));
  await dbTx('users', 'readwrite', (s) => s.put({ id: 1, username: 'owner', password: 'h', sessions: [1] }));
  await dbTx('sales', 'readwrite', (s) => [1, 2, 1000].forEach((id) => s.put({ id, total: id })));
  await dbTx('settings', 'readwrite', (s) => [-1, 3, 'tax'].forEach((id) => s.put({ id })));
  await zavRcChunkSave();
  // Keys without a numbered bucket share the "o" file, in key order.
  assert.deepEqual(JSON.parse(host.files.get('settings_o.json')).r, [{ id: -1 }, { id: 'tax' }]);
  assert.deepEqual(JSON.parse(host.files.get('settings_000000.json')).r, [{ id: 3 }]);
  const manifest = JSON.parse(host.files.get('_manifest.json'));
  assert.equal(manifest.state, 'ready');
  assert.equal(host.puts[0], '_manifest.json', 'syncing is announced before any file');
  assert.deepEqual(JSON.parse(host.files.get('sales_000002.json')).r, [{ id: 1000, total: 1000 }]);
  const users = JSON.parse(host.files.get('users_000000.json')).r;
  assert.deepEqual(users, [{ id: 1, username: 'owner' }], 'no sign-in secrets in the folder');

  host.puts.length = 0;
  await dbTx('sales', 'readwrite', (s) => s.put({ id: 1234, total: 7 }));
  await zavRcChunkSave();
  // Only that file, in two steps: the host's folder is not atomic over a group.
  assert.deepEqual(host.puts, ['sales_000002.json.new', '_commit.json', 'sales_000002.json']);
  assert.deepEqual(JSON.parse(host.rcList()).sort(), [
    '_manifest.json',
    'products_000000.json',
    'sales_000000.json',
    'sales_000002.json',
    'settings_000000.json',
    'settings_o.json',
    'users_000000.json',
  ]);
  assert.equal(JSON.parse(host.files.get('sales_000002.json')).n, 2);

  await dbTx('sales', 'readwrite', (s) => [1000, 1234].forEach((id) => s.delete(id)));
  await zavRcChunkSave();
  assert.equal(host.files.has('sales_000002.json'), false, "an emptied bucket's file goes");
  assert.equal(host.files.has('sales_000000.json'), true);
  assert.deepEqual(saved(), { a: [], m: {} });
});

test('an empty app never overwrites a folder holding data', async () => {
  const host = memHost();
  host.files.set('products_000000.json', '{"s":"products","b":"0","n":1,"r":[{"id":1}]}');
  globalThis.ZAVStorage = host;
  await assert.rejects(zavRcChunkSave(), (err) => err instanceof GuardRefusal && err.message === GUARD_EMPTY_APP);
  await assert.rejects(zavRcChunkSave(), GuardRefusal);
  assert.deepEqual([...host.files.keys()], ['products_000000.json']);
  assert.equal(rcState.blocked, true);
});

test('failed saves are retried after 15, 30, 60, 120, 240 s, then every 5 minutes; slow saves are spaced', async () => {
  const { retryDelay, minimumGap } = await import('../../../app/safety/recovery/scheduler.js');
  assert.deepEqual(
    [1, 2, 3, 4, 5, 6, 7, 20].map(retryDelay),
    [15000, 30000, 60000, 120000, 240000, 300000, 300000, 300000],
  );
  const gaps = [
    [0, 2500],
    [277, 2500],
    [278, 2502],
    [10000, 90000],
    [33333, 299997],
    [33334, 300000],
  ];
  for (const [last, gap] of gaps) assert.equal(minimumGap(last), gap, `after a save of ${last} ms`);
});
