// Export -> restore over all fifteen stores on fake-indexeddb, and damaged
// files refused with the database left exactly as it was.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { STORE_NAMES, DB_VERSION } from '../../../app/store/db-schema.js';
import {
  ZAV_RC_STORES,
  VALID_STORES,
  STORE_LABELS,
  MAX_BACKUP_KEY,
  restoreStoppedText,
} from '../../../app/lib/backup-format.js';
import { INCOMPLETE_FILE } from '../../../app/lib/backup-scan.js';
import { STAT_KEYS, OWING_KEY } from '../../../app/lib/stats-keys.js';
import { zavSlimSale } from '../../../app/lib/slim-sale.js';
import { SLIM_STORE } from '../../../app/store/db-derived.js';
import { zavRcStreamSnapshot, ZAV_RC_PIECE } from '../../../app/safety/snapshot.js';
import { zavRsApply, zavRsCheck } from '../../../app/safety/restore-run.js';
import { withExportSlot } from '../../../app/safety/busy.js';

const SLICE = 4096; // small slices, so records cross slice edges

const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const putAll = (store, records) =>
  dbTx(store, 'readwrite', (s) => {
    for (const r of records) s.put(r);
  });

async function dump() {
  const out = {};
  for (const store of STORE_NAMES) out[store] = await all(store);
  return out;
}

// A shop with something awkward in every store.
function shop(tag) {
  const data = {};
  for (const store of ZAV_RC_STORES) {
    data[store] = [1, 2, 3].map((id) => ({
      id,
      name: `${tag} ${store} ${id} "quoted" \\ {brace} [bracket] Çay 茶 🍵`,
      nested: { deep: [{ k: id, s: '}]' }], empty: {} },
      amount: id * 1.25,
      none: null,
    }));
  }
  data.settings = [{ id: 1, currency: tag === 'file' ? 'USD' : 'EUR', taxGroups: [{ id: 1, rate: 5 }] }];
  return data;
}

async function seed(data) {
  for (const [store, records] of Object.entries(data)) await putAll(store, records);
}

async function exportFile() {
  const pieces = [];
  const counts = await zavRcStreamSnapshot((p) => pieces.push(p), null, { pauseMs: 0 });
  return { blob: new Blob(pieces), pieces, counts, text: pieces.join('') };
}

// The screen's flow without the screen: check, then restore what the file holds.
async function restore(blob, chosen) {
  const { counts } = await zavRsCheck(blob, null, SLICE);
  const present = Object.keys(counts);
  return zavRsApply(blob, { chosen: chosen || VALID_STORES.filter((s) => present.includes(s)), present }, null, SLICE);
}

beforeEach(() => freshDb());

describe('export', () => {
  test('an empty database: every store as an empty array in list order, then _meta', async () => {
    const { text, counts } = await exportFile();
    const data = JSON.parse(text);
    assert.deepEqual(Object.keys(data), [...ZAV_RC_STORES, '_meta']);
    for (const s of ZAV_RC_STORES) assert.deepEqual(data[s], []);
    assert.deepEqual(data._meta.counts, counts);
    assert.equal(
      Object.values(counts).every((n) => n === 0),
      true,
    );
    const { app, type, db, dbVersion } = data._meta;
    assert.deepEqual(
      { app, type, db, dbVersion },
      { app: 'ZAV', type: 'live_recovery', db: 'ZAV_Enterprises_DB_v7', dbVersion: DB_VERSION },
    );
    assert.ok(!Number.isNaN(Date.parse(data._meta.createdAt)));
  });

  test('batches of 1,000, pieces of 1 MiB, counts equal to what was written', async () => {
    const pad = 'x'.repeat(600);
    const products = Array.from({ length: 2500 }, (_, i) => ({ id: i + 1, name: `P${i}`, pad }));
    const sales = Array.from({ length: 1000 }, (_, i) => ({ id: i + 1, total: i }));
    await seed({ products, sales });
    const seen = [];
    const pieces = [];
    await zavRcStreamSnapshot(
      (p) => pieces.push(p),
      (done, total) => seen.push([done, total]),
      { pauseMs: 0 },
    );
    assert.deepEqual(seen, [
      [1000, 3500],
      [2000, 3500],
      [2500, 3500],
      [3500, 3500],
    ]);
    assert.ok(pieces.length > 1);
    for (const p of pieces.slice(0, -1)) assert.ok(p.length >= ZAV_RC_PIECE);
    const data = JSON.parse(pieces.join(''));
    assert.deepEqual(data.products, products);
    assert.equal(data._meta.counts.products, 2500);
    assert.equal(data._meta.counts.sales, 1000);
  });

  test('accounts are written without their sign-in secrets; the rest of each record and the count stay', async () => {
    const user = {
      id: 1,
      username: 'owner',
      name: 'Owner',
      role: 'admin',
      password: 'pbkdf2-sha256$1$c2FsdA==$aGFzaA==',
      backupPassword: 'ABCD-EFGH',
      sessions: [{ hash: 'x', until: 1 }],
      signInFailures: { owner: { count: 2, last: 1 } },
    };
    await seed({ users: [user] });
    const { text } = await exportFile();
    const data = JSON.parse(text);
    assert.deepEqual(data.users, [{ id: 1, username: 'owner', name: 'Owner', role: 'admin' }]);
    assert.equal(data._meta.counts.users, 1);
    for (const secret of ['password', 'backupPassword', 'sessions', 'signInFailures', 'ABCD-EFGH'])
      assert.equal(text.includes(`"${secret}"`), false, secret);
    assert.deepEqual(await all('users'), [user], 'the stored account keeps its secrets');
  });

  test('a failing write stops the export with its error', async () => {
    await seed(shop('db'));
    await assert.rejects(
      zavRcStreamSnapshot(() => {
        throw new Error('disk full');
      }),
      { message: 'disk full' },
    );
  });

  test('a second export waits for the first to end', async () => {
    const order = [];
    let release;
    const first = withExportSlot(
      () =>
        new Promise((r) => {
          order.push('first starts');
          release = () => {
            order.push('first ends');
            r();
          };
        }),
    );
    const second = withExportSlot(() => order.push('second starts'));
    await new Promise((r) => setTimeout(r, 20));
    assert.deepEqual(order, ['first starts']);
    release();
    await Promise.all([first, second]);
    assert.deepEqual(order, ['first starts', 'first ends', 'second starts']);
  });
});

describe('restore', () => {
  test('export -> restore brings back all fifteen stores record for record; accounts stay', async () => {
    await seed(shop('file'));
    const { blob } = await exportFile();
    const want = await dump();
    await freshDb();
    const device = shop('device');
    device.products.push({ id: 99, name: 'only on the device' });
    await seed(device);
    const skipped = await restore(blob);
    assert.equal(skipped, 0);
    const got = await dump();
    for (const store of VALID_STORES) assert.deepEqual(got[store], want[store], store);
    assert.deepEqual(got.users, device.users, 'accounts are never restored');
    assert.deepEqual(await all(SLIM_STORE), got.sales.map(zavSlimSale), 'the slim copies follow the restored invoices');
    assert.deepEqual(
      STORE_NAMES.filter((s) => s !== SLIM_STORE).sort(),
      [...ZAV_RC_STORES].sort(),
      'every store of records is in the file; the slim copies are derived',
    );
  });

  test('an unticked store stays; a skipped invoice store continues numbering after the file', async () => {
    const file = shop('file');
    file.sales = [{ id: 500, total: 1 }];
    await seed(file);
    const { blob } = await exportFile();
    await freshDb();
    await seed({ sales: [{ id: 3, total: 9 }], products: [{ id: 1, name: 'old' }] });
    await restore(
      blob,
      VALID_STORES.filter((s) => s !== 'sales'),
    );
    assert.deepEqual(await all('sales'), [{ id: 3, total: 9 }]);
    assert.equal((await all('products')).length, 3);
    const next = await dbTx('sales', 'readwrite', (s) => s.add({ total: 2 }));
    assert.ok(next > 500, `new invoice key ${next}`);
  });

  test('unticked invoices wiped: the store ends empty and numbering still continues after the file', async () => {
    await seed({ sales: [{ id: 40, total: 1 }], products: [{ id: 1, name: 'file' }] });
    const { blob } = await exportFile();
    await freshDb();
    await seed({ sales: [{ id: 7, total: 9 }], drafts: [{ id: 2 }] });
    const { counts } = await zavRsCheck(blob, null, SLICE);
    const present = Object.keys(counts);
    const chosen = present.filter((s) => s !== 'sales' && s !== 'drafts' && s !== 'users');
    await zavRsApply(blob, { chosen, wipe: ['sales'], present }, null, SLICE);
    assert.deepEqual(await all('sales'), []);
    assert.deepEqual(await all('drafts'), [{ id: 2 }], 'an unticked store that is not wiped stays');
    assert.deepEqual(await all('products'), [{ id: 1, name: 'file' }]);
    assert.ok((await dbTx('sales', 'readwrite', (s) => s.add({ total: 2 }))) > 40);
  });

  test("an older file's invoices get the statistics' range keys rebuilt", async () => {
    const owing = {
      id: 7,
      paymentMethod: 'Credit',
      creditAdded: 50,
      sidePayments: [{ date: '2024-03-02', amount: 5 }],
    };
    const paid = { id: 8, paymentMethod: 'Cash', creditAdded: 0, [STAT_KEYS]: [OWING_KEY, '2020-01-01'] };
    await restore(new Blob([JSON.stringify({ sales: [owing, paid] })]), ['sales']);
    const [a, b] = await all('sales');
    assert.deepEqual(a[STAT_KEYS], [OWING_KEY, '2024-03-02']);
    assert.equal(STAT_KEYS in b, false, 'stale keys from the file are dropped');
  });

  test('stores the database lacks and values that are not objects are passed over; no _meta is fine', async () => {
    const text = JSON.stringify({
      products: [{ id: 1, name: 'A' }, 5, 'x', [{ id: 9 }], null, { id: 2, name: 'B' }],
      future_store: [{ id: 1 }],
      customers: [],
    });
    await seed({ customers: [{ id: 4, name: 'old' }] });
    await restore(new Blob([text]), ['products', 'customers']);
    assert.deepEqual(await all('products'), [
      { id: 1, name: 'A' },
      { id: 2, name: 'B' },
    ]);
    assert.deepEqual(await all('customers'), [], 'an empty array clears a chosen store');
  });

  describe('damaged files are refused and nothing changes', async () => {
    const good = async () => {
      await seed(shop('file'));
      const f = await exportFile();
      await freshDb();
      await seed(shop('device'));
      return f.text;
    };
    const flip = (text, from, to) => {
      const at = text.indexOf(from, text.indexOf('"customers"'));
      return text.slice(0, at) + to + text.slice(at + from.length);
    };
    const CASES = [
      ['cut off in a record', (t) => t.slice(0, t.indexOf('"sales"') + 40), INCOMPLETE_FILE],
      ['cut off in _meta', (t) => t.slice(0, t.length - 5), INCOMPLETE_FILE],
      ['cut off between records', (t) => t.slice(0, t.indexOf('},{') + 1), INCOMPLETE_FILE],
      [
        'a byte flipped so a record no longer parses',
        (t) => flip(t, '"amount":', '"amount";'),
        /^Backup is damaged: record 1 of "customers" is not valid JSON/,
      ],
      [
        '_meta totals that disagree',
        (t) => t.replace('"products":3', '"products":4'),
        'Backup is damaged: "products" should have 4 records but the file has 3.',
      ],
      [
        'a users total that disagrees',
        (t) => t.replace('"users":3', '"users":2'),
        'Backup is damaged: "users" should have 2 records but the file has 3.',
      ],
      [
        "another program's file",
        () => JSON.stringify({ name: 'pkg', dependencies: { a: '1' }, files: ['x'] }),
        'No recognised data found in this file.',
      ],
      ['an empty file', () => '', INCOMPLETE_FILE],
    ];
    for (const [name, damage, message] of CASES) {
      test(name, async () => {
        const text = damage(await good());
        const before = await dump();
        await assert.rejects(restore(new Blob([text])), (err) => {
          if (message instanceof RegExp) assert.match(err.message, message);
          else assert.equal(err.message, message);
          return true;
        });
        assert.deepEqual(await dump(), before);
      });
    }
  });
});

describe('records a store could not take refuse the file before anything changes', () => {
  const DEVICE = {
    products: [{ id: 1, name: 'on the device' }],
    sales: [{ id: 3, total: 9 }],
    credit_notes: [{ id: 2, total: 4 }],
    settings: [{ id: 1, currency: 'EUR' }],
  };
  const file = (store, bad) =>
    JSON.stringify({
      products: [{ id: 1, name: 'file' }, ...(store === 'products' ? [bad] : [])],
      sales: [{ id: 5, total: 1 }, ...(store === 'sales' ? [bad] : [])],
      settings: store === 'settings' ? [bad] : [{ id: 1, currency: 'USD' }],
      credit_notes: store === 'credit_notes' ? [{ id: 1 }, bad] : [],
    });
  const keyProblem = (n, store) =>
    `Backup is damaged: record ${n} of "${store}" has an invalid key. Nothing was changed.`;
  const allBut = (store) => VALID_STORES.filter((s) => s !== store);
  // [case, file text, stores ticked, message]
  const CASES = [
    ['an object key', file('products', { id: { x: 1 } }), VALID_STORES, keyProblem(2, 'products')],
    ['a boolean key', file('products', { id: true }), VALID_STORES, keyProblem(2, 'products')],
    ['a text key in a numbered store', file('products', { id: '7' }), VALID_STORES, keyProblem(2, 'products')],
    ['a null key', file('products', { id: null }), VALID_STORES, keyProblem(2, 'products')],
    ['key 0', file('sales', { id: 0 }), VALID_STORES, keyProblem(2, 'sales')],
    ['a negative key', file('sales', { id: -4 }), VALID_STORES, keyProblem(2, 'sales')],
    ['a fractional key', file('sales', { id: 2.5 }), VALID_STORES, keyProblem(2, 'sales')],
    ['2^53 in ticked invoices', file('sales', { id: 2 ** 53 }), VALID_STORES, keyProblem(2, 'sales')],
    ['1e300 in ticked invoices', file('sales', { id: 1e300 }), VALID_STORES, keyProblem(2, 'sales')],
    ['1e300 in unticked invoices', file('sales', { id: 1e300 }), allBut('sales'), keyProblem(2, 'sales')],
    [
      'one past the limit in unticked credit notes',
      file('credit_notes', { id: MAX_BACKUP_KEY + 1 }),
      allBut('credit_notes'),
      keyProblem(2, 'credit_notes'),
    ],
    ['settings with an empty text key', file('settings', { id: '' }), VALID_STORES, keyProblem(1, 'settings')],
    ['settings without a key', file('settings', { currency: 'USD' }), VALID_STORES, keyProblem(1, 'settings')],
    [
      'a store named twice',
      '{"products":[{"id":1}],"sales":[],"products":[{"id":2}]}',
      VALID_STORES,
      'Backup is damaged: "products" appears twice in the file. Nothing was changed.',
    ],
  ];
  for (const [name, text, chosen, message] of CASES) {
    test(name, async () => {
      await seed(DEVICE);
      const before = await dump();
      await assert.rejects(restore(new Blob([text]), chosen), { message });
      assert.deepEqual(await dump(), before);
      const next = await dbTx('sales', 'readwrite', (s) => s.add({ total: 1 }));
      assert.equal(next, 4, 'invoice numbering goes on from the device');
    });
  }

  // [case, file text, stores ticked, store, lowest next key]
  const ACCEPTED = [
    ['the limit in ticked invoices', file('sales', { id: MAX_BACKUP_KEY }), VALID_STORES, 'sales'],
    ['the limit in unticked invoices', file('sales', { id: MAX_BACKUP_KEY }), allBut('sales'), 'sales'],
    [
      'the limit in unticked credit notes',
      file('credit_notes', { id: MAX_BACKUP_KEY }),
      allBut('credit_notes'),
      'credit_notes',
    ],
  ];
  for (const [name, text, chosen, store] of ACCEPTED) {
    test(`accepted: ${name}, numbering goes on after it`, async () => {
      await seed(DEVICE);
      await restore(new Blob([text]), chosen);
      assert.equal(await dbTx(store, 'readwrite', (s) => s.add({ total: 1 })), MAX_BACKUP_KEY + 1);
    });
  }

  test('accepted: records without a key get new ones; settings may have a text key', async () => {
    await seed(DEVICE);
    const text = JSON.stringify({ products: [{ name: 'no key' }], settings: [{ id: 'main', currency: 'USD' }] });
    await restore(new Blob([text]), ['products', 'settings']);
    assert.deepEqual(await all('products'), [{ id: 2, name: 'no key' }], 'after the device key it cleared');
    assert.deepEqual(await all('settings'), [{ id: 'main', currency: 'USD' }]);
  });
});

describe('a write that fails part-way says what it left behind', () => {
  // Makes every write of one store fail, as a full disk or a broken browser would.
  function failWrites(store, methods = ['put', 'add']) {
    const proto = globalThis.IDBObjectStore.prototype;
    const saved = methods.map((m) => [m, proto[m]]);
    for (const [m, orig] of saved) {
      proto[m] = function failing(...args) {
        if (this.name === store) throw new Error(`${m} refused on ${store}`);
        return orig.apply(this, args);
      };
    }
    return () => saved.forEach(([m, orig]) => (proto[m] = orig));
  }
  const labels = (stores) => stores.map((s) => STORE_LABELS[s]);

  for (const failing of VALID_STORES) {
    test(`the write of ${failing} fails`, async () => {
      await seed(shop('file'));
      const { blob } = await exportFile();
      const fromFile = await dump();
      await freshDb();
      await seed(shop('device'));
      const fromDevice = await dump();
      const undo = failWrites(failing);
      let stopped;
      try {
        await restore(blob);
      } catch (err) {
        stopped = err.stopped;
      } finally {
        undo();
      }
      const at = VALID_STORES.indexOf(failing);
      const want = {
        reason: `put refused on ${failing}`,
        replaced: VALID_STORES.slice(0, at),
        emptied: [failing],
        untouched: VALID_STORES.slice(at + 1),
      };
      assert.deepEqual(stopped, want);
      const got = await dump();
      for (const s of want.replaced) assert.deepEqual(got[s], fromFile[s], s);
      assert.deepEqual(got[failing], []);
      for (const s of want.untouched) assert.deepEqual(got[s], fromDevice[s], s);
    });
  }

  test('a clear that fails leaves its store as it was; the message names the file to run again', async () => {
    await seed(shop('file'));
    const { blob } = await exportFile();
    await freshDb();
    await seed(shop('device'));
    const fromDevice = await dump();
    const undo = failWrites('sales', ['clear']);
    const err = await restore(blob).then(
      () => assert.fail('the restore went through'),
      (e) => e,
    );
    undo();
    assert.deepEqual(err.stopped.replaced, ['products', 'customers', 'suppliers']);
    assert.deepEqual(err.stopped.emptied, []);
    assert.deepEqual((await dump()).sales, fromDevice.sales);
    const text = restoreStoppedText({ ...err.stopped, fileName: 'ZAV_ENTERPRISES_BACKUP_2027-01-02.json' });
    assert.match(text, /^Restore stopped part-way: clear refused on sales\n/);
    assert.match(text, new RegExp(`Replaced from the file: ${labels(err.stopped.replaced).join(', ')}\\.`));
    assert.match(text, /Emptied or only partly written: none\./);
    assert.match(text, /Left as they were: Invoices, Drafts, /);
    assert.match(text, /Run Restore again with the same file "ZAV_ENTERPRISES_BACKUP_2027-01-02\.json"/);
  });
});
