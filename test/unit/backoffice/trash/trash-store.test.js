// Putting recycle-bin entries back under their own keys, never over a live
// record, and erasing a tab all at once or not at all.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../../support/fresh-db.js';
import { injectFault } from '../../../support/fault.js';
import { dbTx } from '../../../../app/store/db.js';
import {
  TRASH_KINDS,
  eraseEntries,
  keyTakenText,
  recoverEntry,
  ensureInvoiceRelationsRestored,
} from '../../../../app/backoffice/trash/trash-store.js';

const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const put = (store, records) => dbTx(store, 'readwrite', (s) => records.forEach((r) => s.put(r)));
const entry = (id, type, data) => ({ id, type, data, deletedAt: '2026-05-01T10:00:00.000Z', deletedBy: 'owner' });

beforeEach(() => freshDb());

describe('putting an entry back', () => {
  const RECORDS = {
    invoices: { id: 12, totalPayable: 50, items: [] },
    'credit-notes': { id: 4, totalPayable: 10, type: 'INDEPENDENT' },
    'stock-logs': { id: 9, type: 'ADJUST_ADD', product: 'Tea', qtyChange: 12 },
    customers: { id: 5, name: 'Corner Shop', balance: 0 },
    products: { id: 7, name: 'Tea', stock: 3 },
    suppliers: { id: 2, name: 'Wholesale Ltd' },
  };
  // [kind, the key free or taken by a live record]
  const CASES = Object.keys(TRASH_KINDS).flatMap((kind) => [
    [kind, 'free'],
    [kind, 'taken'],
  ]);
  for (const [kind, key] of CASES) {
    test(`${kind}, key ${key}`, async () => {
      const { store } = TRASH_KINDS[kind];
      const record = RECORDS[kind];
      const live = { id: record.id, name: 'Live one', totalPayable: 99 };
      await put('trash', [entry(1, kind, record)]);
      if (key === 'taken') await put(store, [live]);
      const out = await recoverEntry(1);
      if (key === 'free') {
        assert.equal(out.done, true);
        assert.deepEqual(await all(store), [record]);
        assert.deepEqual(await all('trash'), []);
      } else {
        assert.equal(out.taken, true);
        assert.deepEqual(await all(store), [live], 'the live record is not overwritten');
        assert.equal((await all('trash')).length, 1, 'the entry stays in the bin');
        assert.match(keyTakenText(out.kind, out.record, out.holder), /now used by .*"Live one" \(#\d+\)/);
      }
    });
  }

  test('an entry without data, of an unknown kind or without a key does nothing', async () => {
    await put('trash', [
      entry(1, 'products', null),
      entry(2, 'widgets', { id: 3 }),
      entry(3, 'products', { name: 'x' }),
    ]);
    for (const id of [1, 2, 3, 99]) assert.deepEqual(await recoverEntry(id), { none: true });
    assert.equal((await all('trash')).length, 3);
    assert.deepEqual(await all('products'), []);
  });

  test("an invoice brings back its deleted customer and products; live ones and others' entries stay", async () => {
    const invoice = {
      id: 30,
      customerId: 5,
      items: [{ product: { id: 7, name: 'Tea' } }, { product: { id: 8, name: 'Sugar' } }],
      freePiecesApplied: [{ productId: 9, qty: 2 }],
    };
    await put('products', [{ id: 8, name: 'Sugar (live)' }]);
    await put('trash', [
      entry(1, 'invoices', invoice),
      entry(2, 'customers', { id: 5, name: 'Corner Shop' }),
      entry(3, 'products', { id: 7, name: 'Tea' }),
      entry(4, 'products', { id: 8, name: 'Sugar (old)' }),
      entry(5, 'products', { id: 9, name: 'Free gift' }),
      entry(6, 'customers', { id: 6, name: 'Someone else' }),
    ]);
    assert.equal((await recoverEntry(1)).done, true);
    assert.deepEqual(await all('sales'), [invoice]);
    assert.deepEqual(await all('customers'), [{ id: 5, name: 'Corner Shop' }]);
    assert.deepEqual(
      (await all('products')).map((p) => p.name),
      ['Tea', 'Sugar (live)', 'Free gift'],
    );
    assert.deepEqual(
      (await all('trash')).map((e) => e.id),
      [4, 6],
    );
    assert.equal(await ensureInvoiceRelationsRestored(invoice), 0, 'nothing more to bring back');
  });
});

describe('erasing', () => {
  const ENTRIES = Array.from({ length: 50 }, (_, i) => entry(i + 1, 'products', { id: i + 1, name: `P${i}` }));

  test('every entry asked for goes, the rest stay', async () => {
    await put('trash', ENTRIES);
    await eraseEntries(ENTRIES.slice(0, 40).map((e) => e.id));
    assert.deepEqual(
      (await all('trash')).map((e) => e.id),
      ENTRIES.slice(40).map((e) => e.id),
    );
  });

  for (const n of [1, 25, 40]) {
    test(`a failure at delete ${n} of 40 removes nothing`, async () => {
      await put('trash', ENTRIES);
      const fault = injectFault(n, { store: ['delete'] });
      try {
        await assert.rejects(eraseEntries(ENTRIES.slice(0, 40).map((e) => e.id)), /injected fault/);
      } finally {
        fault.restore();
      }
      assert.equal((await all('trash')).length, 50);
    });
  }
});
