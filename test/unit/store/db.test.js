import 'fake-indexeddb/auto';
import { test, beforeEach, describe } from 'node:test';
import assert from 'node:assert/strict';
import { initDB, dbTx, zavCommit, zavIdbReq, isStorageFull } from '../../../app/store/db.js';
import { zavDbFault } from '../../../app/store/db-full.js';
import { fillDerived } from '../../../app/store/db-schema.js';
import { state } from '../../../app/store/state.js';
import { getCachedSales } from '../../../app/store/db-read.js';
import { on, EVENTS } from '../../../app/lib/events.js';
import { MemoryStorage } from './memory-storage.js';
import { zavSlimSale } from '../../../app/lib/slim-sale.js';
import { freshDb, oldDb } from '../../support/fresh-db.js';

const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());

describe('opening the database', () => {
  test('creates the fifteen stores and the slim invoice copies with their keys and indexes', async () => {
    const db = await freshDb();
    const expected = {
      products: [true, []],
      customers: [true, []],
      suppliers: [true, []],
      sales: [true, ['customerId', 'date', 'paymentMethod', 'selfOrderId', 'statKeys']],
      inventory_logs: [true, ['date', 'productId']],
      lto: [true, []],
      settings: [false, []],
      users: [true, []],
      trash: [true, []],
      drafts: [true, []],
      archived_summaries: [true, []],
      credit_notes: [true, ['customerId', 'date', 'originalInvoiceId', 'type_date']],
      branches: [true, []],
      business_names: [true, []],
      sales_slim: [false, ['customer_credit', 'date', 'statKeys']],
      day_sessions: [true, ['day']],
    };
    assert.equal(db.version, 18);
    assert.deepEqual([...db.objectStoreNames].sort(), Object.keys(expected).sort());
    const tx = db.transaction([...db.objectStoreNames], 'readonly');
    for (const [name, [autoIncrement, indexes]] of Object.entries(expected)) {
      const store = tx.objectStore(name);
      assert.equal(store.keyPath, 'id', name);
      assert.equal(store.autoIncrement, autoIncrement, name);
      assert.deepEqual([...store.indexNames].sort(), indexes, name);
      for (const i of indexes) {
        assert.equal(store.index(i).unique, false);
        assert.equal(store.index(i).multiEntry, i === 'statKeys', `${name}.${i}`);
      }
    }
    assert.deepEqual(tx.objectStore('credit_notes').index('type_date').keyPath, ['type', 'date']);
    assert.deepEqual(tx.objectStore('sales_slim').index('customer_credit').keyPath, ['customerId', 'creditAdded']);
    assert.equal(state.storageMode, 'indexeddb');
  });

  test('an upgrade over a version-9 database keeps every record, adds the indexes and derives the keys', async () => {
    const indexes = { sales: ['date', 'customerId'], credit_notes: ['date', 'customerId'] };
    await oldDb(9, indexes, (tx) => {
      tx.objectStore('sales').add({
        date: '2024-01-02T10:00:00.000Z',
        paymentMethod: 'Credit',
        customerId: 4,
        creditAdded: 50,
        sidePayments: [
          { date: '2024-02-01', amount: 10 },
          { date: '2024-02-01T09:00:00.000Z', amount: 5 },
        ],
      });
      tx.objectStore('sales').add({ date: '2024-01-03T10:00:00.000Z', paymentMethod: 'Cash', customerId: null });
      tx.objectStore('credit_notes').add({ date: '2024-01-04T10:00:00.000Z', type: 'INDEPENDENT' });
      tx.objectStore('settings').put({ id: 1, businessName: 'Old Shop' });
    });

    const db = await initDB();
    assert.equal(db.version, 18);
    const sales = await all('sales');
    assert.deepEqual(await all('sales_slim'), sales.map(zavSlimSale), 'every invoice gets its slim copy');
    assert.deepEqual(
      sales.map((s) => s.statKeys),
      [[1, '2024-02-01'], undefined],
    );
    assert.equal('statKeys' in sales[1], false, 'a cash sale gets no extra fields');
    const paid = await dbTx('sales', 'readonly', (s) => s.index('statKeys').getAllKeys('2024-02-01'));
    assert.deepEqual(paid, [1], 'one index entry per day, not per payment');
    assert.deepEqual(await dbTx('settings', 'readonly', (s) => s.get(1)), { id: 1, businessName: 'Old Shop' });
    const credit = await dbTx('sales', 'readonly', (s) => s.index('paymentMethod').getAll('Credit'));
    assert.deepEqual(
      credit.map((s) => s.customerId),
      [4],
    );
    const cn = await dbTx('credit_notes', 'readonly', (s) =>
      s.index('type_date').getAll(IDBKeyRange.bound(['INDEPENDENT', '2024'], ['INDEPENDENT', '2025'])),
    );
    assert.equal(cn.length, 1);
  });
});

describe('statistics keys of invoices written outside add and put', () => {
  beforeEach(freshDb);

  const raw = (mode) => state.db.transaction('sales', mode);
  const done = (tx) =>
    new Promise((resolve, reject) => {
      tx.oncomplete = resolve;
      tx.onabort = () => reject(tx.error);
    });
  const keysOf = async () => (await all('sales')).map((s) => [s.id, s.statKeys]);
  const credit = (id, creditAdded, days) => ({
    id,
    paymentMethod: 'Credit',
    creditAdded,
    sidePayments: days.map((date) => ({ date, amount: 1 })),
  });

  test('the upgrade fill walks every batch and derives each invoice', async () => {
    let tx = raw('readwrite');
    const store = tx.objectStore('sales');
    for (const inv of [
      credit(1, 5, []),
      { id: 2, paymentMethod: 'Cash' },
      credit(3, 0, ['2024-03-01']),
      credit(4, 0, []),
      credit(5, 2, ['2024-03-02', '2024-03-01']),
      { id: 6, paymentMethod: 'Cash', owing: 1, payDays: ['1999-01-01'], statKeys: [1] },
      credit(7, 1, []),
    ])
      store.put(inv);
    await done(tx);
    tx = state.db.transaction(['sales', 'sales_slim'], 'readwrite');
    fillDerived(tx, { keys: true, slim: true }, 2);
    await done(tx);
    assert.deepEqual(await all('sales_slim'), (await all('sales')).map(zavSlimSale));
    assert.deepEqual(await keysOf(), [
      [1, [1]],
      [2, undefined],
      [3, ['2024-03-01']],
      [4, undefined],
      [5, [1, '2024-03-01', '2024-03-02']],
      [6, undefined],
      [7, [1]],
    ]);
    assert.ok(
      (await all('sales')).every((s) => !('payDays' in s) && !('owing' in s)),
      'the old layout is gone',
    );
  });

  test('a cursor update through dbTx or zavCommit derives the keys, also from an index cursor', async () => {
    await dbTx('sales', 'readwrite', (s) =>
      s.put({ id: 1, paymentMethod: 'Credit', creditAdded: 0, sidePayments: [] }),
    );
    const walk = (source) =>
      new Promise((resolve) => {
        const request = source.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return resolve();
          const inv = cursor.value;
          inv.creditAdded += 3;
          inv.sidePayments.push({ date: `2024-05-0${inv.sidePayments.length + 1}`, amount: 1 });
          cursor.update(inv);
          cursor.continue();
        };
      });
    await dbTx('sales', 'readwrite', (s) => walk(s));
    await zavCommit(['sales'], (tx) => walk(tx.objectStore('sales').index('paymentMethod')));
    assert.deepEqual(await keysOf(), [[1, [1, '2024-05-01', '2024-05-02']]]);
    const owing = await dbTx('sales', 'readonly', (s) => s.index('statKeys').getAllKeys(1));
    assert.deepEqual(owing, [1]);
  });
});

describe('dbTx results', () => {
  beforeEach(freshDb);

  test('a promise, a request and a plain value each decide the result', async () => {
    const key = await dbTx('sales', 'readwrite', (s) => s.add({ date: '2024-05-01T00:00:00.000Z' }));
    assert.equal(key, 1);
    assert.equal(await dbTx('sales', 'readwrite', (s) => s.add({ date: 'x' })), 2);
    assert.equal(await dbTx('sales', 'readonly', (s) => zavIdbReq(s.count()).then((n) => n * 10)), 20);
    assert.equal(
      await dbTx('sales', 'readwrite', (s) => {
        s.put({ id: 7 });
        return 'queued';
      }),
      'queued',
    );
    assert.equal((await all('sales')).length, 3);
    await assert.rejects(
      dbTx('sales', 'readwrite', (s) => s.add({ id: 1 })),
      { name: 'ConstraintError' },
    );
    await assert.rejects(
      dbTx('sales', 'readonly', () => {
        throw new Error('boom');
      }),
      /boom/,
    );
  });

  test('a write that is rolled back after its request succeeded is never reported as saved', async () => {
    await dbTx('products', 'readwrite', (s) => s.add({ name: 'Tea' }));
    // The put succeeds, then the duplicate add fails and aborts the whole transaction.
    const rolledBack = dbTx('products', 'readwrite', (s) => {
      const put = s.put({ id: 1, name: 'Coffee' });
      s.add({ id: 1, name: 'dup' }).onerror = () => {};
      return put;
    });
    await assert.rejects(rolledBack);
    const aborted = dbTx('products', 'readwrite', (s) => {
      const r = s.put({ id: 1, name: 'Juice' });
      r.addEventListener('success', () => s.transaction.abort());
      return r;
    });
    await assert.rejects(aborted);
    assert.deepEqual(await all('products'), [{ id: 1, name: 'Tea' }]);
  });

  test('every write announces its stores before it starts', async () => {
    const heard = [];
    const stop = on(EVENTS.storeWritten, (stores) => heard.push(stores.join('+')));
    await dbTx('lto', 'readwrite', (s) => s.add({ name: 'Promo' }));
    await dbTx('lto', 'readonly', (s) => s.getAll());
    await zavCommit(['customers', 'sales'], async (tx) => zavIdbReq(tx.objectStore('sales').add({})));
    stop();
    assert.deepEqual(heard, ['lto', 'customers+sales']);
  });
});

describe('zavCommit', () => {
  beforeEach(freshDb);

  test('writes every store at once and resolves with the work result after the commit', async () => {
    await dbTx('customers', 'readwrite', (s) => s.add({ name: 'Ali', balance: 10 }));
    const result = await zavCommit(['customers', 'sales'], async (tx) => {
      const c = await zavIdbReq(tx.objectStore('customers').get(1));
      c.balance += 5;
      await zavIdbReq(tx.objectStore('customers').put(c));
      return zavIdbReq(tx.objectStore('sales').add({ customerId: 1, total: 5 }));
    });
    assert.equal(result, 1);
    assert.equal((await dbTx('customers', 'readonly', (s) => s.get(1))).balance, 15);
  });

  const failures = [
    [
      'a throw in the work',
      async (tx) => {
        await zavIdbReq(tx.objectStore('sales').add({ total: 1 }));
        throw new Error('stock too low');
      },
      /stock too low/,
    ],
    [
      'a failing request (constraint) after earlier writes',
      async (tx) => {
        await zavIdbReq(tx.objectStore('sales').add({ total: 1 }));
        await zavIdbReq(tx.objectStore('customers').add({ id: 1, name: 'dup' }));
      },
      { name: 'ConstraintError' },
    ],
    [
      'an abort of the transaction',
      async (tx) => {
        await zavIdbReq(tx.objectStore('sales').add({ total: 1 }));
        tx.abort();
      },
      /abort/i,
    ],
  ];
  for (const [what, work, error] of failures) {
    test(`leaves every store as it was on ${what}`, async () => {
      await dbTx('customers', 'readwrite', (s) => s.add({ name: 'Ali', balance: 10 }));
      await assert.rejects(
        zavCommit(['customers', 'sales'], async (tx) => {
          const c = await zavIdbReq(tx.objectStore('customers').get(1));
          await zavIdbReq(tx.objectStore('customers').put({ ...c, balance: 99 }));
          return work(tx);
        }),
        error,
      );
      assert.deepEqual(await all('sales'), []);
      assert.equal((await dbTx('customers', 'readonly', (s) => s.get(1))).balance, 10);
    });
  }
});

describe('a write refused for space', () => {
  beforeEach(freshDb);

  // WebKit at its limit aborts with no error object; Chromium names the quota.
  const cases = [
    [
      'a transaction lost with no error object (the fault hook)',
      () => zavDbFault('full'),
      async (tx) => {
        await zavIdbReq(tx.objectStore('sales').add({ total: 1 }));
      },
    ],
    [
      'a request failing with the quota error',
      () => {},
      async (tx) => {
        const req = tx.objectStore('sales').add({ total: 1 });
        req.addEventListener('success', () => tx.abort());
        await zavIdbReq(req).then(() => {
          throw Object.assign(new Error('full'), { name: 'QuotaExceededError' });
        });
      },
    ],
  ];
  for (const [what, arm, work] of cases) {
    test(`${what} is told apart from other failures and writes nothing`, async () => {
      arm();
      const err = await zavCommit(['sales'], work).then(
        () => null,
        (e) => e,
      );
      assert.ok(isStorageFull(err), `got ${err}`);
      assert.deepEqual(await all('sales'), []);
    });
  }

  test("the hook is one shot, and a caller's own abort or error is not a full disk", async () => {
    zavDbFault('full');
    await assert.rejects(zavCommit(['sales'], (tx) => zavIdbReq(tx.objectStore('sales').add({}))));
    await zavCommit(['sales'], (tx) => zavIdbReq(tx.objectStore('sales').add({ n: 2 })));
    assert.deepEqual(
      (await all('sales')).map((s) => s.n),
      [2],
    );
    const own = await zavCommit(['sales'], async (tx) => {
      await zavIdbReq(tx.objectStore('sales').add({}));
      tx.abort();
    }).then(
      () => null,
      (e) => e,
    );
    assert.ok(own && !isStorageFull(own));
    const thrown = await zavCommit(['sales'], async () => {
      throw new Error('stock');
    }).then(
      () => null,
      (e) => e,
    );
    assert.equal(isStorageFull(thrown), false);
  });
});

describe('read caches', () => {
  beforeEach(freshDb);

  test('a cache load that overlaps a write never keeps the pre-write data', async () => {
    await dbTx('sales', 'readwrite', (s) => s.add({ date: 'a', items: [] }));
    const loading = getCachedSales();
    await dbTx('sales', 'readwrite', (s) => s.add({ date: 'b', items: [] }));
    await loading;
    assert.equal((await getCachedSales()).length, 2);
    await zavCommit(['sales'], (tx) => zavIdbReq(tx.objectStore('sales').add({ date: 'c' })));
    const slim = await getCachedSales();
    assert.equal(slim.length, 3);
    assert.deepEqual(slim[0].lite, []);
  });
});

describe('fallback mode (local storage)', () => {
  beforeEach(() => {
    state.db?.close();
    state.db = null;
    state.storageMode = 'localstorage';
    globalThis.localStorage = new MemoryStorage();
  });

  test('ids are compared exactly and new keys follow the highest one', async () => {
    assert.equal(await dbTx('products', 'readwrite', (s) => s.add({ name: 'first' })), 1);
    localStorage.setItem('zav_ls_customers', JSON.stringify([{ id: 3 }, { id: 7 }, { id: 5, name: 'five' }]));
    assert.equal(await dbTx('customers', 'readwrite', (s) => s.add({ name: 'new' })), 8);
    assert.equal(await dbTx('customers', 'readonly', (s) => s.get('5')), undefined);
    assert.equal((await dbTx('customers', 'readonly', (s) => s.get(5))).name, 'five');
    assert.equal(await dbTx('customers', 'readwrite', (s) => s.put({ id: 5, name: 'FIVE' })), 5);
    await dbTx('customers', 'readwrite', (s) => s.delete(3));
    assert.deepEqual(
      (await all('customers')).map((c) => [c.id, c.name]),
      [
        [7, undefined],
        [5, 'FIVE'],
        [8, 'new'],
      ],
    );
  });

  test('settings is one object whatever the id', async () => {
    assert.deepEqual(await dbTx('settings', 'readonly', (s) => s.get(1)), {});
    assert.equal(await dbTx('settings', 'readwrite', (s) => s.put({ taxMode: 'disabled' })), 1);
    assert.deepEqual(await dbTx('settings', 'readonly', (s) => s.get(42)), { taxMode: 'disabled' });
    assert.deepEqual(await all('settings'), [{ taxMode: 'disabled' }]);
    assert.equal(localStorage.getItem('zav_ls_settings'), '{"taxMode":"disabled"}');
  });

  test('a full storage rejects the save, and commits run their work call by call', async () => {
    localStorage.failWrites = true;
    await assert.rejects(
      dbTx('sales', 'readwrite', (s) => s.add({})),
      { name: 'QuotaExceededError' },
    );
    const full = await zavCommit(['sales'], (tx) => tx.objectStore('sales').add({})).then(
      () => null,
      (e) => e,
    );
    assert.ok(isStorageFull(full), 'a commit on a full local storage says so');
    localStorage.failWrites = false;
    const key = await zavCommit(['customers', 'sales'], async (tx) => {
      await zavIdbReq(tx.objectStore('customers').put({ id: 2, balance: 4 }));
      return zavIdbReq(tx.objectStore('sales').add({ customerId: 2 }));
    });
    assert.equal(key, 1);
    assert.deepEqual(await all('customers'), [{ id: 2, balance: 4 }]);
  });

  test('initDB without IndexedDB falls back and still resolves', async () => {
    const saved = globalThis.indexedDB;
    delete globalThis.indexedDB;
    try {
      state.storageMode = 'indexeddb';
      assert.equal(await initDB(), null);
      assert.equal(state.storageMode, 'localstorage');
    } finally {
      globalThis.indexedDB = saved;
    }
  });
});
