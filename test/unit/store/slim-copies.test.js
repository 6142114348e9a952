// The slim copies of invoices follow every kind of invoice write, and an
// upgrade builds them for invoices stored before they existed.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb, oldDb } from '../../support/fresh-db.js';
import { initDB, dbTx, zavCommit, zavIdbReq } from '../../../app/store/db.js';
import { SLIM_STORE } from '../../../app/store/db-derived.js';
import { zavSlimSale } from '../../../app/lib/slim-sale.js';

const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());
const line = (id, pcs) => ({ product: { id, name: `P${id}`, piecesPerCarton: 12 }, ctn: 1, pcs });
const invoice = (id, extra = {}) => ({
  id,
  date: `2024-05-0${id}T10:00:00.000Z`,
  paymentMethod: 'Cash',
  totalPayable: 10 * id,
  items: [line(id, 2)],
  ...extra,
});

async function assertInStep(what) {
  const sales = await all('sales');
  assert.deepEqual(await all(SLIM_STORE), sales.map(zavSlimSale), what);
  return sales;
}

// Walks a cursor over `source`, calling `step(cursor)` for each record.
const walk = (source, step) =>
  new Promise((resolve, reject) => {
    const request = source.openCursor();
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return resolve();
      step(cursor);
      cursor.continue();
    };
    request.onerror = () => reject(request.error);
  });

describe('slim copies follow every invoice write', () => {
  beforeEach(async () => {
    await freshDb();
    await dbTx('sales', 'readwrite', (s) => {
      for (const id of [1, 2, 3, 4]) s.put(invoice(id));
    });
  });

  const writes = [
    ['an add with a generated key', (s) => s.add({ date: '2024-06-01T00:00:00.000Z', items: [line(9, 1)] })],
    ['a put that changes the lines', (s) => s.put(invoice(2, { items: [line(7, 5), line(8, 1)] }))],
    ['a delete by key', (s) => s.delete(3)],
    ['a delete by range', (s) => s.delete(IDBKeyRange.bound(2, 3))],
    ['a clear', (s) => s.clear()],
    ['a put then a delete of the same key', (s) => (s.put(invoice(5)), s.delete(5))],
    ['a delete then a put of the same key', (s) => (s.delete(1), s.put(invoice(1, { totalPayable: 99 })))],
    [
      'cursor updates',
      (s) =>
        walk(s, (c) => {
          if (c.value.id % 2) c.update({ ...c.value, isReversed: true, items: [] });
        }),
    ],
    ['cursor deletes from an index cursor', (s) => walk(s.index('date'), (c) => c.value.id > 2 && c.delete())],
  ];
  for (const [what, write] of writes) {
    test(`through dbTx and zavCommit: ${what}`, async () => {
      await dbTx('sales', 'readwrite', write);
      const once = await assertInStep(`dbTx: ${what}`);
      await freshDb();
      await dbTx('sales', 'readwrite', (s) => {
        for (const id of [1, 2, 3, 4]) s.put(invoice(id));
      });
      await zavCommit(['sales'], (tx) => Promise.resolve(write(tx.objectStore('sales'))));
      assert.deepEqual(await assertInStep(`zavCommit: ${what}`), once);
    });
  }

  test('a commit that aborts changes neither the invoices nor their copies', async () => {
    const before = await assertInStep('seeded');
    await assert.rejects(
      zavCommit(['sales'], async (tx) => {
        await zavIdbReq(tx.objectStore('sales').put(invoice(1, { totalPayable: 5 })));
        throw new Error('stop');
      }),
      /stop/,
    );
    assert.deepEqual(await assertInStep('after the abort'), before);
  });

  test('a copy that cannot be written fails the commit with its own error', async () => {
    const proto = globalThis.IDBObjectStore.prototype;
    const put = proto.put;
    proto.put = function guarded(...args) {
      if (this.name === SLIM_STORE) throw new Error('copy refused');
      return put.apply(this, args);
    };
    try {
      await assert.rejects(
        dbTx('sales', 'readwrite', (s) => s.put(invoice(1, { totalPayable: 5 }))),
        /copy refused/,
      );
    } finally {
      proto.put = put;
    }
    assert.equal((await all('sales'))[0].totalPayable, 10, 'the invoice write went with it');
    await assertInStep('after the refusal');
  });
});

describe('the upgrade builds the copies', () => {
  const credit = {
    id: 1,
    date: '2024-01-02T10:00:00.000Z',
    paymentMethod: 'Credit',
    creditAdded: 5,
    sidePayments: [{ date: '2024-02-01', amount: 1 }],
    items: [line(1, 3)],
  };
  const cash = invoice(2);
  const cases = [
    [
      'version 13, keys already derived',
      13,
      { sales: ['date', ['statKeys', { multiEntry: true }]] },
      { statKeys: [1, '2024-02-01'] },
    ],
    [
      'version 12, with the old layout of the keys',
      12,
      { sales: ['date', 'payDays', 'owing'] },
      { owing: 1, payDays: ['2024-02-01'] },
    ],
  ];
  for (const [what, version, indexes, stored] of cases) {
    test(what, async () => {
      await oldDb(version, indexes, (tx) => {
        tx.objectStore('sales').put({ ...credit, ...stored });
        tx.objectStore('sales').put(cash);
      });
      const db = await initDB();
      assert.deepEqual([...db.transaction('sales').objectStore('sales').indexNames].sort(), [
        'date',
        'paymentMethod',
        'selfOrderId',
        'statKeys',
      ]);
      const sales = await assertInStep('every invoice has its copy');
      assert.deepEqual(
        sales.map((s) => s.statKeys),
        [[1, '2024-02-01'], undefined],
      );
      assert.ok(sales.every((s) => !('owing' in s) && !('payDays' in s)));
      const paid = await dbTx(SLIM_STORE, 'readonly', (s) => s.index('statKeys').getAllKeys('2024-02-01'));
      assert.deepEqual(paid, [1]);
      assert.deepEqual((await all(SLIM_STORE))[0].lite, [[1, 'P1', 15]]);
    });
  }
});
