// The offer form's record and the offers list's texts: the form's refusals
// at their boundaries, what a carton discount clears, the status the dates
// give at save and later in the list.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { buildLtoRecord, LTO_MESSAGES } from '../../../../app/backoffice/promotions/lto-record.js';
import {
  ltoTypeText,
  ltoConditionText,
  ltoRewardText,
  ltoValidityText,
  ltoStatusOf,
} from '../../../../app/backoffice/promotions/lto-text.js';

const PRODUCTS = [
  { id: 1, name: 'Tea' },
  { id: 2, name: 'Biscuits' },
];
const NOW = new Date(2026, 4, 10, 12); // 10 May 2026, local noon
const FORM = {
  id: '',
  productId: '1',
  type: 'FreePieces',
  freeProductId: '',
  requiredCartons: '4',
  freePiecesQty: '6',
  ctnOffAmount: '',
  startDate: '',
  endDate: '',
};
const build = (patch) => buildLtoRecord({ ...FORM, ...patch }, PRODUCTS, NOW);

describe('the offer form', () => {
  const REFUSED = [
    [{ productId: '' }, LTO_MESSAGES.product],
    [{ productId: '9' }, LTO_MESSAGES.product], // a product that is gone
    [{ type: 'CartonDiscount', ctnOffAmount: '0' }, LTO_MESSAGES.amount],
    [{ type: 'CartonDiscount', ctnOffAmount: '-5' }, LTO_MESSAGES.amount],
    [{ type: 'CartonDiscount', ctnOffAmount: '' }, LTO_MESSAGES.amount],
    [{ startDate: '2026-05-10', endDate: '2026-05-09' }, LTO_MESSAGES.dates],
  ];
  for (const [patch, message] of REFUSED) {
    test(`refuses ${JSON.stringify(patch)}`, () => assert.deepEqual(build(patch), { error: message }));
  }

  const SAVED = [
    // patch -> fields of the record
    [
      {},
      { productId: 1, type: 'FreePieces', freeProductId: null, freeItemName: '', freePiecesQty: 6, ctnOffAmount: 0 },
    ],
    [{ freeProductId: '2' }, { freeProductId: 2, freeItemName: 'Biscuits' }],
    [{ freeProductId: '9' }, { freeProductId: null, freeItemName: '' }],
    [
      { type: 'CartonDiscount', ctnOffAmount: '0.01', freeProductId: '2' }, // the form's free item is cleared
      { type: 'CartonDiscount', ctnOffAmount: 0.01, freeProductId: null, freeItemName: '', freePiecesQty: 0 },
    ],
    [
      { startDate: '2026-05-10', endDate: '2026-05-10' },
      { status: 'Active', startDate: '2026-05-10' },
    ],
    [{ endDate: '2026-05-09' }, { status: 'Expired', startDate: null, endDate: '2026-05-09' }],
    [{ startDate: '2026-05-11' }, { status: 'Expired' }],
    [{ id: '7' }, { id: 7, status: 'Active' }],
  ];
  for (const [patch, want] of SAVED) {
    test(`saves ${JSON.stringify(patch)}`, () => {
      const { record, error } = build(patch);
      assert.equal(error, undefined);
      for (const [k, v] of Object.entries(want)) assert.deepEqual(record[k], v, k);
      assert.equal('id' in record, 'id' in want, 'a new offer has no key of its own');
    });
  }
});

describe('the offers list', () => {
  const ROWS = [
    // promotion -> type, condition, reward, validity
    [
      { type: 'FreePieces', requiredCartons: 4, freePiecesQty: 6, freeItemName: '' },
      ['FreePieces', 'Buy 4 CTN', '6 Free Pcs (Same Product)', 'No expiry'],
    ],
    [
      { type: 'FreePieces', requiredCartons: 2.5, freePiecesQty: 1, freeItemName: 'Biscuits', startDate: '2026-05-01' },
      ['FreePieces', 'Buy 2.5 CTN', '1 Free Pcs (Biscuits)', '05/01/2026 → No end'],
    ],
    [
      { type: 'CartonDiscount', requiredCartons: 3, ctnOffAmount: 15, endDate: '2026-06-30' },
      ['Carton Discount', 'Buy 3 CTN', 'Rs. 15 Off / CTN', 'Start → 06/30/2026'],
    ],
    [{ type: 'PriceGap' }, ['PriceGap', 'Price Gap Offer', '-', 'No expiry']],
  ];
  for (const [p, want] of ROWS) {
    test(`${p.type} row`, () =>
      assert.deepEqual([ltoTypeText(p), ltoConditionText(p), ltoRewardText(p), ltoValidityText(p)], want));
  }

  const STATUS = [
    [{ status: 'Active', endDate: '2026-05-09' }, 'Expired'], // saved Active, the end has passed since
    [{ status: 'Active', endDate: '2026-05-10' }, 'Active'], // until 23:59:59 of its last day
    [{ status: 'Expired' }, 'Active'],
    [{ status: 'Disabled' }, 'Disabled'],
  ];
  for (const [p, want] of STATUS) {
    test(`status ${JSON.stringify(p)}`, () => assert.equal(ltoStatusOf(p, NOW).text, want));
  }
});
