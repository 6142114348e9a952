import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sellingPrices, computeTaxTotals, zavDesPcs } from '../../../app/store/pricing.js';

// 12 pieces a carton, base 10 a piece (120 a carton).
const base = { id: 1, name: 'Soap', piecesPerCarton: 12, costPrice: 6, basePricePiece: 10 };
const GROUPS = [{ id: 1, name: 'Tax Group 2.5%', rate: 2.5 }];

// One carton and one loose piece, walk-in, cash.
const bill = (product, taxMode = 'disabled') =>
  computeTaxTotals({
    items: [{ product, ctn: 1, pcs: 1 }],
    paymentMethod: 'Cash',
    promos: [],
    products: [product],
    customers: [],
    taxConfig: { taxMode, taxGroups: GROUPS, walkInTaxGroupId: 1 },
    taxEnabled: taxMode !== 'disabled',
  });

test('selling prices when desired prices are missing', async (t) => {
  const cases = [
    ['base only', {}, 120, 10, 130, 0],
    ['explicit 0 in both', { desiredPriceCarton: 0, desiredPricePiece: 0 }, 120, 10, 130, 0],
    ['old record with empty fields', { desiredPriceCarton: '', desiredPricePiece: null }, 120, 10, 130, 0],
    ['desired carton only: the piece takes its share', { desiredPriceCarton: 108 }, 108, 9, 117, 13],
    ['a share rounds as prices do', { desiredPriceCarton: 100 }, 100, 8.33, 108.33, 21.67],
    ['desired piece only', { desiredPricePiece: 9 }, 120, 9, 129, 1],
    ['both set', { desiredPriceCarton: 108, desiredPricePiece: 9.5 }, 108, 9.5, 117.5, 12.5],
    ['base 0 gives the goods away', { basePricePiece: 0 }, 0, 0, 0, 0],
  ];
  for (const [name, fields, carton, piece, total, off] of cases) {
    await t.test(name, () => {
      const product = { ...base, ...fields };
      assert.deepEqual(sellingPrices(product), { carton, piece });
      const totals = bill(product);
      assert.equal(totals.total, total);
      assert.equal(totals.subtotal, fields.basePricePiece === 0 ? 0 : 130);
      assert.equal(Math.round((totals.cashDiscount + totals.ltoDiscount) * 100) / 100, off);
    });
  }
});

test('a product without desired prices lands on its base price with tax included', () => {
  const totals = bill(base, 'inclusive');
  assert.equal(totals.total, 130);
  assert.ok(totals.taxAmount > 0);
});

test('the B2C addition goes on top of the share of the carton', () => {
  assert.equal(zavDesPcs({ ...base, desiredPriceCarton: 108, b2cAddPcs: 0.5 }, true), 9.5);
});
