// The account cover a register page shows, read through the index of
// customers' owing invoices, equals the cover worked out from every owing
// invoice, after each kind of write: read afresh and from the kept copy.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { invalidateCache, zavCacheGet } from '../../../app/store/cache.js';
import { SLIM_STORE } from '../../../app/store/db-derived.js';
import { zavCommitSale } from '../../../app/selling/sale-commit.js';
import { zavRecordInvoicePayment } from '../../../app/registers/invoice-payment.js';
import { zavReverseInvoiceCommit } from '../../../app/registers/invoice-reverse.js';
import { zavCustomersCover } from '../../../app/registers/account-cover-read.js';
import { zavRsClear, zavRsPut } from '../../../app/safety/backup-io.js';
import { accountCover } from '../../../app/lib/account-cover.js';
import { STAT_KEYS, OWING_KEY } from '../../../app/lib/stats-keys.js';
import { freshDb } from '../../support/fresh-db.js';
import { salePlan } from '../../support/sale-plan.js';

const NOW = new Date('2026-03-10T09:30:00.000Z');
const WHO = { branch: 'Main Branch', businessTitle: 'ZAV', user: 'owner', role: 'admin' };
const TEA = {
  id: 1,
  name: 'Tea',
  piecesPerCarton: 12,
  costPrice: 6,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
  stock: 1200,
  batches: [{ qty: 1200, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }],
};
const CUSTOMERS = [1, 2, 3, 4];
const all = (store) => dbTx(store, 'readonly', (s) => s.getAll());

// The cover as the register worked it out before: from every owing invoice.
async function fullCover(ids) {
  const owing = (await all(SLIM_STORE)).filter((inv) => inv[STAT_KEYS]?.includes(OWING_KEY));
  const customers = await all('customers');
  const out = new Map();
  for (const id of ids) {
    const customer = customers.find((c) => c.id === id);
    if (!customer) continue;
    const mine = owing.filter((inv) => Number(inv.customerId) === id);
    for (const [k, v] of accountCover(mine, customer.balance)) out.set(k, v);
  }
  return out;
}

const creditSale = (customerId, cartons, paid, method = 'Credit') =>
  zavCommitSale(
    salePlan([{ product: TEA, ctn: cartons, pcs: 0 }], { paymentMethod: method, paid, customerId, who: WHO, now: NOW }),
    { now: NOW },
  );

const newestOf = async (customerId) =>
  (await all('sales')).filter((s) => s.customerId === customerId && s.creditAdded > 0).at(-1).id;

describe('account cover by customer', () => {
  before(async () => {
    await freshDb();
    state.ltoPromos = [];
    state.taxConfig = null;
    await zavRsPut('products', [structuredClone(TEA)]);
    await zavRsPut(
      'customers',
      CUSTOMERS.map((id) => ({ id, name: `Customer ${id}`, balance: 0 })),
    );
    // Older records: a customer key kept as text, a credit kept as text, one settled.
    const old = (id, customerId, creditAdded) => ({
      id,
      date: `2026-01-0${id}T10:00:00.000Z`,
      customerId,
      paymentMethod: 'Credit',
      creditAdded,
      totalPayable: 500,
      items: [],
    });
    await zavRsPut('sales', [old(1, '3', 120), old(2, 3, '80'), old(3, 4, 0), old(4, null, 60)]);
    await zavRsPut('customers', [{ id: 3, name: 'Customer 3', balance: 150 }]);
  });

  const WRITES = [
    ['as stored', async () => {}],
    [
      'credit sales',
      () =>
        creditSale(1, 2, 0)
          .then(() => creditSale(1, 1, 50))
          .then(() => creditSale(2, 3, 0)),
    ],
    [
      'a payment',
      async () =>
        zavRecordInvoicePayment(
          await newestOf(1),
          { amount: 40, paymentDate: '2026-03-10', method: 'Cash' },
          { now: NOW },
        ),
    ],
    [
      'a payment that settles',
      async () => {
        const id = await newestOf(2);
        const [sale] = (await all('sales')).filter((s) => s.id === id);
        await zavRecordInvoicePayment(
          id,
          { amount: sale.creditAdded, paymentDate: '2026-03-10', method: 'Cash' },
          { now: NOW },
        );
      },
    ],
    [
      'a reversal',
      async () => {
        await creditSale(1, 1, null, 'Cash');
        const id = (await all('sales')).at(-1).id;
        await zavReverseInvoiceCommit(id, { now: NOW, user: 'owner', branch: 'Main Branch', promos: [], products: [] });
        const [owed] = (await all('sales')).filter((s) => s.id === 1);
        await zavRsPut('sales', [{ ...owed, isReversed: true, status: 'Reversed' }]);
      },
    ],
    [
      'an invoice moved to another customer',
      async () => {
        const [sale] = (await all('sales')).filter((s) => s.id === 2);
        await zavRsPut('sales', [{ ...sale, customerId: 2 }]);
      },
    ],
    [
      'a restore',
      async () => {
        await zavRsClear('sales');
        await zavRsPut('sales', [
          {
            id: 9,
            date: '2025-05-01T10:00:00.000Z',
            customerId: 4,
            paymentMethod: 'Credit',
            creditAdded: 70,
            items: [],
          },
          {
            id: 7,
            date: '2025-06-01T10:00:00.000Z',
            customerId: 1,
            paymentMethod: 'Credit',
            creditAdded: 30,
            items: [],
          },
        ]);
        await zavRsPut('customers', [{ id: 4, name: 'Customer 4', balance: 50 }]);
      },
    ],
  ];
  for (const [kind, write] of WRITES) {
    test(kind, async () => {
      await zavCustomersCover([1, 3]); // customers 1 and 3 kept, 2 and 4 not yet
      await write();
      const want = await fullCover(CUSTOMERS);
      assert.ok(want.size > 0, 'something is owed');
      assert.ok(zavCacheGet('owing'), 'the kept copy survives the write');
      assert.deepEqual(await zavCustomersCover(CUSTOMERS), want, 'kept and patched');
      invalidateCache('sales');
      assert.deepEqual(await zavCustomersCover(CUSTOMERS), want, 'read afresh');
    });
  }
});
