import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  isLtoActive,
  normalizeLtoExpiry,
  getActiveFreeLto,
  getActiveCtnOffLto,
  getFreeProductId,
  computeFreePiecesFromItems,
  getSaleFreePieces,
} from '../../../app/store/promotions.js';

const day = (y, m, d, h = 0, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);

describe('isLtoActive', () => {
  const promo = (fields) => ({ id: 1, status: 'Active', ...fields });
  const cases = [
    ['ends today: active at 23:59:58', promo({ endDate: '2025-06-15' }), day(2025, 6, 15, 23, 59, 58), true],
    ['ends today: over after 23:59:59', promo({ endDate: '2025-06-15' }), day(2025, 6, 16, 0, 0, 1), false],
    ['starts today: active from local midnight', promo({ startDate: '2025-06-15' }), day(2025, 6, 15, 0, 0, 0), true],
    ['starts tomorrow', promo({ startDate: '2025-06-16' }), day(2025, 6, 15, 23, 0), false],
    ['no dates: active until disabled', promo({ startDate: null, endDate: null }), day(2031, 1, 1), true],
    ['disabled', promo({ status: 'Disabled' }), day(2025, 6, 15), false],
    ['missing promotion', null, day(2025, 6, 15), false],
    ['unreadable check date: stored status Active', promo({ endDate: '2000-01-01' }), 'not a date', true],
    ['unreadable check date: stored status Expired', promo({ status: 'Expired' }), 'not a date', false],
    ['plain day text as check date', promo({ startDate: '2025-06-15', endDate: '2025-06-15' }), '2025-06-15', true],
  ];
  for (const [name, p, date, expected] of cases) test(name, () => assert.equal(isLtoActive(p, date), expected));
});

test('normalizeLtoExpiry derives status from the dates and saves only the changed ones', () => {
  const now = day(2025, 6, 15, 12);
  const promos = [
    { id: 1, status: 'Active', endDate: '2025-06-14' },
    { id: 2, status: 'Expired', startDate: '2025-06-01', endDate: '2025-06-30' },
    { id: 3, status: 'Disabled', endDate: '2025-06-14' },
    { id: 4, status: 'Active' },
  ];
  const saved = [];
  assert.equal(normalizeLtoExpiry(true, { promos, now, save: (p) => saved.push(p.id) }), true);
  assert.deepEqual(
    promos.map((p) => p.status),
    ['Expired', 'Active', 'Disabled', 'Active'],
  );
  assert.deepEqual(saved, [1, 2]);
  assert.equal(
    normalizeLtoExpiry(true, {
      promos,
      now,
      save: () => {
        throw new Error('disk full');
      },
    }),
    false,
  );
  // A failing save does not stop the pass.
  promos[0].status = 'Active';
  assert.equal(normalizeLtoExpiry(true, { promos, now, save: () => Promise.reject(new Error('x')) }), true);
});

const products = [
  { id: 1, name: 'Soap', piecesPerCarton: 12, costPrice: 10 },
  { id: 2, name: 'Sample', piecesPerCarton: 1, costPrice: 3 },
];
const freeOffer = { id: 7, productId: 1, type: 'FreePieces', requiredCartons: 4, freePiecesQty: 6, status: 'Active' };

test('the lowest-key active offer of the right type wins', () => {
  const promos = [
    { id: 9, productId: 1, type: 'FreePieces', requiredCartons: 1, freePiecesQty: 1, status: 'Active' },
    {
      id: 3,
      productId: 1,
      type: 'FreePieces',
      requiredCartons: 2,
      freePiecesQty: 1,
      status: 'Active',
      endDate: '2000-01-01',
    },
    { id: 5, productId: 1, type: 'FreePieces', requiredCartons: 2, freePiecesQty: 1, status: 'Active' },
    { id: 4, productId: 1, type: 'CartonDiscount', requiredCartons: 3, ctnOffAmount: 15, status: 'Active' },
    { id: 2, productId: 2, type: 'FreePieces', requiredCartons: 1, freePiecesQty: 1, status: 'Active' },
  ];
  assert.equal(getActiveFreeLto(1, day(2025, 6, 15), promos).id, 5);
  assert.equal(getActiveCtnOffLto(1, day(2025, 6, 15), promos).id, 4);
  assert.equal(getActiveCtnOffLto(2, day(2025, 6, 15), promos), null);
});

test('getFreeProductId: the free product only when it exists', () => {
  assert.equal(getFreeProductId({ freeProductId: 2 }, 1, products), 2);
  assert.equal(getFreeProductId({ freeProductId: 99 }, 1, products), 1);
  assert.equal(getFreeProductId({ freeProductId: null }, 1, products), 1);
});

describe('computeFreePiecesFromItems', () => {
  const line = (ctn, pcs = 0, product = products[0]) => ({ product, ctn, pcs });
  const cases = [
    ['9 cartons earn 2 blocks of 6', [line(9)], [freeOffer], [{ productId: 1, qty: 12 }]],
    ['3.5 cartons earn nothing', [line(3, 6)], [freeOffer], []],
    ['exactly 4 cartons from pieces alone', [line(0, 48)], [freeOffer], [{ productId: 1, qty: 6 }]],
    [
      'pieces come from the free product, summed over lines',
      [line(4), line(8)],
      [{ ...freeOffer, freeProductId: 2 }],
      [{ productId: 2, qty: 18 }],
    ],
    ['offer with no pieces set', [line(9)], [{ ...freeOffer, freePiecesQty: 0 }], []],
    ['offer not active at the date', [line(9)], [{ ...freeOffer, endDate: '2025-06-14' }], []],
  ];
  for (const [name, items, promos, expected] of cases) {
    test(name, () =>
      assert.deepEqual(computeFreePiecesFromItems(items, day(2025, 6, 15, 10), { promos, products }), expected),
    );
  }
});

test('getSaleFreePieces: stored list, else recomputed at the invoice date', () => {
  const stored = [{ productId: 2, qty: 1 }];
  assert.equal(getSaleFreePieces({ freePiecesApplied: stored }), stored);
  const invoice = { date: day(2025, 6, 10, 9).toISOString(), items: [{ product: products[0], ctn: 9, pcs: 0 }] };
  const promos = [{ ...freeOffer, startDate: '2025-06-01', endDate: '2025-06-12' }];
  assert.deepEqual(getSaleFreePieces(invoice, { promos, products }), [{ productId: 1, qty: 12 }]);
});
