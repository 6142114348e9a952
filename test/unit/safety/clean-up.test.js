// Clean Up Old Data on fake-indexeddb: refused at every guard with nothing
// deleted, the busy flag given back on every way out but the final reload,
// and a full run that keeps customers, products, balances, stock and the
// numbering. The dialogs and the file writer are handed in; the checks of
// the written file are the real ones.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { hashPassword } from '../../../app/auth/passwords.js';
import { safetyFlags } from '../../../app/safety/busy.js';
import { zavRcStreamSnapshot } from '../../../app/safety/snapshot.js';
import { zavCleanUpOldData, CLEAN_TEXT } from '../../../app/safety/cleanup/clean-up.js';
import { zavCleanVerifyLogin } from '../../../app/safety/cleanup/clean-verify.js';
import { Sha256 } from '../../../app/lib/sha256.js';

const ADMIN = { id: 1, username: 'owner', role: 'admin' };
const CASHIER = { id: 2, username: 'till', role: 'cashier' };
const PASSWORD = 'owner-pass';

const count = (store) => dbTx(store, 'readonly', (s) => s.count());
const putAll = (store, records) =>
  dbTx(store, 'readwrite', (s) => {
    for (const r of records) s.put(r);
  });

async function seedShop() {
  await putAll('users', [
    { ...ADMIN, password: await hashPassword(PASSWORD, 1000) },
    { ...CASHIER, password: await hashPassword('till-pass', 1000) },
  ]);
  await putAll('customers', [
    { id: 1, name: 'Corner Shop', balance: 250.5 },
    { id: 2, name: 'Kiosk', balance: 0 },
  ]);
  await putAll('products', [{ id: 1, name: 'Tea', stock: 48 }]);
  await putAll('suppliers', [{ id: 1, name: 'Karim', balance: 120 }]);
  await putAll('sales', [
    { id: 7, date: '2025-01-02T10:00:00.000Z', customerId: 1, totalPayable: 10, items: [] },
    { id: 41, date: '2025-02-02T10:00:00.000Z', customerId: 2, totalPayable: 20, items: [] },
  ]);
  await putAll('inventory_logs', [{ id: 1, productId: 1, change: -2 }]);
  await putAll('settings', [{ id: 1, businessName: 'Corner Trading' }]);
}

// The backup as the browser download path writes it, handed back as a Blob.
async function downloadExport(onProgress, options) {
  const parts = [];
  await zavRcStreamSnapshot((piece) => parts.push(piece), onProgress, { ...options, pauseMs: 0 });
  return { where: "the browser's downloads (test.json)", file: new Blob(parts) };
}

// The same file with one invoice dropped from its array (its _meta still counts it).
async function shortExport(onProgress, options) {
  const { where, file } = await downloadExport(onProgress, options);
  const text = (await file.text()).replace(/"sales":\[\{[^{}]*"items":\[\]\},/, '"sales":[');
  return { where, file: new Blob([text]) };
}

// A desktop host: the export goes to ZAVStorage and its digest answers for it.
function hostExport(answer) {
  return async (onProgress, options) => {
    const hash = new Sha256();
    let bytes = 0;
    const counts = await zavRcStreamSnapshot(
      (piece) => {
        hash.update(piece);
        bytes += new TextEncoder().encode(piece).length;
        options.tap(piece);
      },
      onProgress,
      { pauseMs: 0 },
    );
    const truth = { size: bytes, sha256: hash.hex() };
    globalThis.ZAVStorage = { exportDigest: () => answer(truth) };
    return { where: 'the recovery folder', name: 'ZAV_ENTERPRISES_BACKUP_2026-03-04.json', counts };
  };
}

let said;
let reloaded;
function parts(overrides = {}) {
  return {
    say: (m) => said.push(String(m)),
    toast: (m) => said.push(String(m)),
    choose: async (counts) => Object.keys(counts).filter((s) => ['sales', 'inventory_logs'].includes(s)),
    auth: async () => true,
    confirm: async () => true,
    result: async () => true,
    exportOnce: downloadExport,
    reload: () => {
      reloaded = true;
    },
    ...overrides,
  };
}

beforeEach(async () => {
  await freshDb();
  await seedShop();
  state.currentUser = { ...ADMIN };
  safetyFlags._zavBkBusy = false;
  said = [];
  reloaded = false;
  globalThis.saveAs = () => {};
});
afterEach(() => {
  state.currentUser = null;
  state.storageMode = 'indexeddb';
  safetyFlags._zavBkBusy = false;
  delete globalThis.ZAVStorage;
  delete globalThis.saveAs;
});

describe('clean-up refused', () => {
  const addSale = () => putAll('sales', [{ id: 42, date: '2026-03-04T10:00:00.000Z', totalPayable: 5, items: [] }]);
  const CASES = [
    { name: 'in the fallback storage mode', before: () => (state.storageMode = 'localstorage'), says: CLEAN_TEXT.mode },
    { name: 'for a cashier', before: () => (state.currentUser = { ...CASHIER }), says: CLEAN_TEXT.admin },
    { name: 'the dialog cancelled', parts: { choose: async () => null } },
    { name: 'the identity check failed', parts: { auth: async () => false } },
    {
      name: 'the safety backup failed',
      parts: { exportOnce: async () => Promise.reject(new Error('disk full')) },
      says: 'disk full',
    },
    {
      name: 'the host has no folder yet',
      parts: { exportOnce: async () => ({ needFolder: true }) },
      says: 'Choose a folder',
    },
    {
      name: 'the file misses a record',
      parts: { exportOnce: shortExport },
      says: '"sales" in the backup file has 1 records but should have 2.',
    },
    {
      name: 'the host holds another file than the one written',
      parts: { exportOnce: hostExport((t) => ({ ...t, sha256: '0'.repeat(64) })) },
      says: 'size or checksum differs',
    },
    {
      name: 'the host cannot read the file back',
      parts: { exportOnce: hostExport(() => null) },
      says: 'could not read back',
    },
    { name: 'the typed word was not given', parts: { confirm: async () => false } },
    {
      name: 'a sale saved between the backup and the confirmation',
      parts: { confirm: async () => (await addSale(), true) },
      says: CLEAN_TEXT.changed,
      sales: 3,
    },
    {
      name: 'an unexpected failure',
      parts: { choose: async () => Promise.reject(new Error('boom')) },
      says: 'Clean-up failed: boom',
    },
  ];
  for (const c of CASES) {
    test(c.name + ': nothing deleted, the busy flag clear', async () => {
      c.before?.();
      assert.equal(await zavCleanUpOldData(parts(c.parts)), false);
      state.storageMode = 'indexeddb';
      assert.equal(await count('sales'), c.sales ?? 2);
      assert.equal(await count('inventory_logs'), 1);
      assert.equal(safetyFlags._zavBkBusy, false);
      assert.equal(reloaded, false);
      if (c.says)
        assert.ok(
          said.some((m) => m.includes(c.says)),
          said.join(' | '),
        );
    });
  }

  test('while another backup runs, its busy flag stays set', async () => {
    safetyFlags._zavBkBusy = true;
    assert.equal(await zavCleanUpOldData(parts()), false);
    assert.deepEqual(said, [CLEAN_TEXT.busy]);
    assert.equal(safetyFlags._zavBkBusy, true);
    assert.equal(await count('sales'), 2);
  });

  test('with no history there is nothing to do', async () => {
    await dbTx('sales', 'readwrite', (s) => s.clear());
    await dbTx('inventory_logs', 'readwrite', (s) => s.clear());
    assert.equal(await zavCleanUpOldData(parts()), false);
    assert.deepEqual(said, [CLEAN_TEXT.nothing]);
    assert.equal(safetyFlags._zavBkBusy, false);
  });
});

describe('clean-up run', () => {
  for (const [name, exportOnce] of [
    ['checked by reading the file back', downloadExport],
    ['confirmed by the host digest', hostExport((t) => t)],
  ]) {
    test(`${name}: history gone, the rest kept, numbering continues`, async () => {
      let rows;
      const ok = await zavCleanUpOldData(parts({ exportOnce, result: async (r) => (rows = r.rows) }));
      assert.equal(ok, true, said.join(' | '));
      assert.equal(reloaded, true);
      assert.equal(safetyFlags._zavBkBusy, true, 'held until the reload');
      assert.deepEqual([await count('sales'), await count('inventory_logs')], [0, 0]);
      assert.deepEqual(
        (await dbTx('customers', 'readonly', (s) => s.getAll())).map((c) => c.balance),
        [250.5, 0],
      );
      assert.equal((await dbTx('products', 'readonly', (s) => s.get(1))).stock, 48);
      assert.ok(
        rows.every((r) => r.good),
        JSON.stringify(rows),
      );
      assert.deepEqual(
        rows.map((r) => r.label),
        [
          'Customers',
          'Outstanding credit',
          'Products',
          'Total stock units',
          'Suppliers',
          'Supplier balances',
          'Settings',
          'Branches',
          'Business Names',
          'Offers',
          'Invoices removed',
          'Stock Logs removed',
        ],
      );
      const next = await dbTx('sales', 'readwrite', (s) => s.add({ date: '2026-03-04T10:00:00.000Z', items: [] }));
      assert.equal(next, 42, 'the next invoice follows the highest removed one');
    });
  }
});

test('the identity check takes only the signed-in account with its own password', async () => {
  const CASES = [
    ['owner', PASSWORD, true],
    ['  owner ', PASSWORD, true],
    ['owner', 'wrong', false],
    ['owner', '', false],
    ['till', 'till-pass', false],
    ['Owner', PASSWORD, false],
  ];
  for (const [user, pass, want] of CASES) assert.equal(await zavCleanVerifyLogin(user, pass), want, `${user}/${pass}`);
  state.currentUser = null;
  assert.equal(await zavCleanVerifyLogin('owner', PASSWORD), false, 'nobody signed in');
});
