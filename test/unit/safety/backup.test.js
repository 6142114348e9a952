// Export -> restore over all fourteen stores on fake-indexeddb, and damaged
// files refused with the database left exactly as it was.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { STORE_NAMES, DB_VERSION } from '../../../app/store/db-schema.js';
import { ZAV_RC_STORES, VALID_STORES } from '../../../app/lib/backup-format.js';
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
  test('export -> restore brings back all fourteen stores record for record; accounts stay', async () => {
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
