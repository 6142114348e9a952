import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshStore, seed, readAll } from '../../auth/helpers.js';
import { state } from '../../../../app/store/state.js';
import { dbTx } from '../../../../app/store/db.js';
import {
  loadTaxConfig,
  updateSettingsRecord,
  getSettingsRecord,
  saveTaxConfig,
} from '../../../../app/backoffice/settings/settings-record.js';
import { refreshAllData } from '../../../../app/backoffice/settings/refresh.js';

beforeEach(async () => {
  await freshStore();
  Object.assign(state, {
    currencySymbol: '',
    currentBusinessTitle: 'ZAV ENTERPRISES',
    taxConfig: null,
    productsList: [],
  });
});

// Counts the stores that transactions are opened on.
function countReads() {
  const seen = [];
  const open = state.db.transaction.bind(state.db);
  state.db.transaction = (names, mode) => {
    seen.push(...[].concat(names));
    return open(names, mode);
  };
  return seen;
}

test('loadTaxConfig on an empty database creates the settings record with its defaults', async () => {
  assert.equal(await getSettingsRecord(), null);
  const config = await loadTaxConfig();
  const [rec] = await readAll('settings');
  assert.equal(rec.id, 1);
  assert.deepEqual(rec.taxGroups, [
    { id: 1, name: 'Tax Group 2.5%', rate: 2.5 },
    { id: 2, name: 'Tax Group 0.5%', rate: 0.5 },
  ]);
  assert.equal(rec.taxMode, 'disabled');
  assert.equal(rec.walkInTaxGroupId, null);
  assert.equal(rec.lastBackupExport, null);
  assert.equal(rec.invoiceNote, '');
  assert.equal(rec.statementNote, '');
  assert.equal(rec.archiveYears, 2);
  assert.equal(rec.archiveMonths, 12, '2 years, kept within 3-12 months');
  assert.equal(rec.supportContact, '');
  assert.deepEqual(config, { taxMode: 'disabled', taxGroups: rec.taxGroups, walkInTaxGroupId: null });
});

test('loadTaxConfig keeps what is stored and writes only when something is missing', async () => {
  const stored = {
    id: 1,
    taxMode: 'inclusive',
    taxGroups: [],
    walkInTaxGroupId: 5,
    lastBackupExport: null,
    invoiceNote: 'Thanks',
    statementNote: '',
    archiveYears: 1,
    archiveMonths: 6,
    businessName: 'Shop',
    supportContact: '',
  };
  await seed('settings', [stored]);
  const reads = countReads();
  await loadTaxConfig();
  assert.deepEqual((await readAll('settings'))[0], stored);
  assert.deepEqual(state.taxConfig, { taxMode: 'inclusive', taxGroups: [], walkInTaxGroupId: 5 });
  assert.ok(reads.includes('settings'));
});

test('a record without archive months gets them from its stored age', async () => {
  const cases = [
    [{ archiveYears: 1 }, 12],
    [{ archiveYears: 0 }, 3],
    [{ archiveMonths: 2 }, 2], // a stored value is kept as it is; the archive clamps it when it reads it
    [{}, 12],
  ];
  for (const [stored, months] of cases) {
    await freshStore();
    await seed('settings', [{ id: 1, ...stored }]);
    await loadTaxConfig();
    assert.equal((await getSettingsRecord()).archiveMonths, months, JSON.stringify(stored));
  }
});

test('refreshAllData reads no store within 15 minutes, and always with force', async () => {
  await seed('products', [{ id: 1, name: 'Tea' }]);
  await seed('settings', [{ id: 1, currencySymbol: '', businessName: 'Corner Shop', taxMode: 'exclusive' }]);
  state.currencySymbol = '$';
  await refreshAllData();
  assert.deepEqual(
    state.productsList.map((p) => p.name),
    ['Tea'],
  );
  assert.equal(state.currencySymbol, '', 'an empty symbol is taken, not ignored');
  assert.equal(state.currentBusinessTitle, 'Corner Shop');
  assert.equal(state.taxConfig.taxMode, 'exclusive');

  const reads = countReads();
  state.productsList = [];
  await refreshAllData();
  assert.deepEqual(reads, [], 'second call within 15 minutes reads nothing');
  assert.equal(state.productsList.length, 1, 'lists come from the cache');

  await refreshAllData(true);
  assert.deepEqual([...new Set(reads)].sort(), [
    'archived_summaries',
    'customers',
    'lto',
    'products',
    'settings',
    'suppliers',
  ]);
});

test('a write to a listed store reaches the next refresh without a read; a settings write reads again', async () => {
  await refreshAllData();
  await dbTx('products', 'readwrite', (s) => s.add({ name: 'Rice' }));
  const reads = countReads();
  await refreshAllData();
  assert.deepEqual(reads, [], 'the written product patched the cached list');
  assert.deepEqual(
    state.productsList.map((p) => p.name),
    ['Rice'],
  );
  await dbTx('settings', 'readwrite', (s) => s.put({ id: 'zav_test_mark' }));
  await refreshAllData();
  assert.ok(reads.includes('products') && reads.includes('settings'));
});

test('a settings save and a background stamp made together both survive', async () => {
  await loadTaxConfig();
  await Promise.all([
    updateSettingsRecord((r) => {
      r.businessName = 'New Name';
    }),
    updateSettingsRecord((r) => {
      r.lastBackupExport = '2025-01-01T00:00:00.000Z';
    }),
  ]);
  const rec = await getSettingsRecord();
  assert.equal(rec.businessName, 'New Name');
  assert.equal(rec.lastBackupExport, '2025-01-01T00:00:00.000Z');
});

test('tax configuration is saved only by a signed-in administrator', async () => {
  await loadTaxConfig();
  for (const user of [null, { id: 2, username: 'till', role: 'cashier' }]) {
    state.currentUser = user;
    assert.equal(await saveTaxConfig({ taxMode: 'inclusive' }), false);
  }
  assert.equal((await getSettingsRecord()).taxMode, 'disabled');
  state.currentUser = { id: 1, username: 'boss', role: 'admin' };
  assert.equal(await saveTaxConfig({ taxMode: 'inclusive' }), true);
  assert.equal((await getSettingsRecord()).taxMode, 'inclusive');
  assert.equal(state.taxConfig.taxMode, 'inclusive');
});

test('in the local-storage fallback the settings record is created and read the same way', async () => {
  state.storageMode = 'localstorage';
  try {
    assert.equal(await getSettingsRecord(), null);
    await loadTaxConfig();
    const saved = JSON.parse(localStorage.getItem('zav_ls_settings'));
    assert.equal(saved.id, 1);
    assert.equal(saved.archiveYears, 2);
    await updateSettingsRecord((r) => {
      r.currencySymbol = '€';
    });
    assert.equal((await getSettingsRecord()).currencySymbol, '€');
    assert.equal((await getSettingsRecord()).taxGroups.length, 2);
  } finally {
    state.storageMode = 'indexeddb';
  }
});
