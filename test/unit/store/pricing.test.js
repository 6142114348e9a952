import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  computeTaxTotals,
  zavLineFinalAmount,
  zavApplySpecial,
  zavCnSpecial,
  applyLineDiscount,
  priceMode,
  zavB2CActive,
  getPosWholesaleDiscountPct,
  recordPricingInput,
  setPosStateSource,
} from '../../../app/store/pricing.js';
import { getTaxRateInfo, setTaxEnabled, isTaxEnabled, ZAV_TAX_ENABLED } from '../../../app/store/tax.js';

import { state } from '../../../app/store/state.js';

// Base 1,000 and desired 950 per carton of 10; cost 70 a piece.
const TEA = {
  id: 1,
  name: 'Tea',
  piecesPerCarton: 10,
  costPrice: 70,
  basePricePiece: 100,
  desiredPriceCarton: 950,
  desiredPricePiece: 95,
  b2cAddCtn: 30,
  b2cAddPcs: 3,
};
const GIFT = {
  id: 2,
  name: 'Gift',
  piecesPerCarton: 1,
  costPrice: 5,
  basePricePiece: 8,
  desiredPriceCarton: 8,
  desiredPricePiece: 8,
};
const PRODUCTS = [TEA, GIFT];
const CUSTOMERS = [
  { id: 11, name: 'Two Percent', discountPct: 2, taxGroupId: 1, type: 'Retailer' },
  { id: 12, name: 'No Group', discountPct: 0, taxGroupId: null, type: 'Wholesaler' },
  { id: 13, name: 'Person', type: 'Individual' },
];
const GROUPS = [
  { id: 1, name: 'Tax Group 2.5%', rate: 2.5 },
  { id: 2, name: 'Tax Group 0.5%', rate: 0.5 },
];
const tax = (taxMode, walkInTaxGroupId = null) => ({ taxMode, taxGroups: GROUPS, walkInTaxGroupId });
const cartonDeal = {
  id: 5,
  productId: 1,
  type: 'CartonDiscount',
  requiredCartons: 3,
  ctnOffAmount: 15,
  status: 'Active',
};
const freeOffer = {
  id: 6,
  productId: 1,
  type: 'FreePieces',
  requiredCartons: 4,
  freePiecesQty: 6,
  freeProductId: 2,
  status: 'Active',
};

const price = (fields) =>
  computeTaxTotals({
    items: [{ product: TEA, ctn: 1, pcs: 0 }],
    paymentMethod: 'Cash',
    promos: [],
    products: PRODUCTS,
    customers: CUSTOMERS,
    taxConfig: tax('disabled'),
    ...fields,
  });
const pick = (t, keys) => Object.fromEntries(keys.map((k) => [k, t[k]]));
const MONEY = [
  'subtotal',
  'cashDiscount',
  'ltoDiscount',
  'ctnOffDiscount',
  'wholesaleDiscount',
  'taxableAmount',
  'taxAmount',
  'total',
  'profit',
];

describe('pricing one line (tax module off)', () => {
  const cases = [
    [
      'cash: 1 % cash discount, the rest promotion',
      {},
      {
        subtotal: 1000,
        cashDiscount: 10,
        ltoDiscount: 40,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 950,
        taxAmount: 0,
        total: 950,
        profit: 250,
      },
    ],
    [
      'digital is like cash',
      { paymentMethod: 'Digital' },
      {
        subtotal: 1000,
        cashDiscount: 10,
        ltoDiscount: 40,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 950,
        taxAmount: 0,
        total: 950,
        profit: 250,
      },
    ],
    [
      'credit: the whole gap is promotion',
      { paymentMethod: 'Credit' },
      {
        subtotal: 1000,
        cashDiscount: 0,
        ltoDiscount: 50,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 950,
        taxAmount: 0,
        total: 950,
        profit: 250,
      },
    ],
    [
      'the 2 % customer',
      { customerId: 11 },
      {
        subtotal: 1000,
        cashDiscount: 10,
        ltoDiscount: 40,
        ctnOffDiscount: 0,
        wholesaleDiscount: 20,
        taxableAmount: 930,
        taxAmount: 0,
        total: 930,
        profit: 230,
      },
    ],
    [
      'carton deal not reached at 2 cartons',
      { items: [{ product: TEA, ctn: 2, pcs: 0 }], promos: [cartonDeal] },
      {
        subtotal: 2000,
        cashDiscount: 20,
        ltoDiscount: 80,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 1900,
        taxAmount: 0,
        total: 1900,
        profit: 500,
      },
    ],
    [
      'carton deal at 5 cartons: every carton counts',
      { items: [{ product: TEA, ctn: 5, pcs: 0 }], promos: [cartonDeal] },
      {
        subtotal: 5000,
        cashDiscount: 50,
        ltoDiscount: 275,
        ctnOffDiscount: 75,
        wholesaleDiscount: 0,
        taxableAmount: 4675,
        taxAmount: 0,
        total: 4675,
        profit: 1175,
      },
    ],
    [
      'carton deal on 3.5 cartons counts whole cartons only',
      { items: [{ product: TEA, ctn: 3, pcs: 5 }], promos: [cartonDeal] },
      {
        subtotal: 3500,
        cashDiscount: 35,
        ltoDiscount: 185,
        ctnOffDiscount: 45,
        wholesaleDiscount: 0,
        taxableAmount: 3280,
        taxAmount: 0,
        total: 3280,
        profit: 830,
      },
    ],
    [
      'carton deal is limited to what is left of the line',
      { promos: [{ ...cartonDeal, requiredCartons: 1, ctnOffAmount: 2000 }], customerId: 11 },
      {
        subtotal: 1000,
        cashDiscount: 10,
        ltoDiscount: 970,
        ctnOffDiscount: 930,
        wholesaleDiscount: 20,
        taxableAmount: 0,
        taxAmount: 0,
        total: 0,
        profit: -700,
      },
    ],
    [
      'free pieces at 9 cartons cost the free product',
      { items: [{ product: TEA, ctn: 9, pcs: 0 }], promos: [freeOffer], paymentMethod: 'Credit' },
      {
        subtotal: 9000,
        cashDiscount: 0,
        ltoDiscount: 450,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 8550,
        taxAmount: 0,
        total: 8550,
        profit: 2190,
      },
    ],
    [
      'no free pieces at 3.5 cartons',
      { items: [{ product: TEA, ctn: 3, pcs: 5 }], promos: [freeOffer], paymentMethod: 'Credit' },
      {
        subtotal: 3500,
        cashDiscount: 0,
        ltoDiscount: 175,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 3325,
        taxAmount: 0,
        total: 3325,
        profit: 875,
      },
    ],
    [
      'a desired price above base gives no discount',
      { items: [{ product: { ...TEA, desiredPriceCarton: 1100 }, ctn: 1, pcs: 0 }] },
      {
        subtotal: 1000,
        cashDiscount: 0,
        ltoDiscount: 0,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 1000,
        taxAmount: 0,
        total: 1000,
        profit: 300,
      },
    ],
    [
      'B2C adds the surcharge to the desired price',
      { b2c: true, items: [{ product: TEA, ctn: 1, pcs: 2 }] },
      {
        subtotal: 1200,
        cashDiscount: 12,
        ltoDiscount: 12,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 1176,
        taxAmount: 0,
        total: 1176,
        profit: 336,
      },
    ],
    [
      'missing pieces per carton counts as 1',
      { items: [{ product: { ...TEA, piecesPerCarton: 0, desiredPriceCarton: 95 }, ctn: 2, pcs: 0.5 }] },
      {
        subtotal: 250,
        cashDiscount: 2.5,
        ltoDiscount: 10,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 237.5,
        taxAmount: 0,
        total: 237.5,
        profit: 62.5,
      },
    ],
    [
      'empty cart',
      { items: [] },
      {
        subtotal: 0,
        cashDiscount: 0,
        ltoDiscount: 0,
        ctnOffDiscount: 0,
        wholesaleDiscount: 0,
        taxableAmount: 0,
        taxAmount: 0,
        total: 0,
        profit: 0,
      },
    ],
  ];
  for (const [name, fields, expected] of cases)
    test(name, () => assert.deepEqual(pick(price(fields), MONEY), expected));

  test('the deal is recorded for the line whether or not it is reached', () => {
    assert.deepEqual(price({ items: [{ product: TEA, ctn: 2, pcs: 0 }], promos: [cartonDeal] }).ctnOffDeals, {
      1: { requiredCartons: 3, ctnOffAmount: 15 },
    });
    assert.deepEqual(price({}).ctnOffDeals, {});
  });

  test("a stored invoice is recomputed with its own deal snapshot, not today's offers", () => {
    const five = [{ product: TEA, ctn: 5, pcs: 0 }];
    const snap = { 1: { requiredCartons: 2, ctnOffAmount: 10 } };
    assert.equal(price({ items: five, promos: [cartonDeal], ctnOffSnap: snap }).ctnOffDiscount, 50);
    assert.equal(price({ items: five, promos: [cartonDeal], ctnOffSnap: {} }).ctnOffDiscount, 0);
  });

  test('offers are taken at the pricing date', () => {
    const five = [{ product: TEA, ctn: 5, pcs: 0 }];
    const june = [{ ...cartonDeal, startDate: '2025-06-01', endDate: '2025-06-30' }];
    assert.equal(price({ items: five, promos: june, date: '2025-06-20T10:00:00.000Z' }).ctnOffDiscount, 75);
    assert.equal(price({ items: five, promos: june, date: '2025-08-01T10:00:00.000Z' }).ctnOffDiscount, 0);
  });

  test('tax off: a customer with a tax group pays no tax and the mode is "disabled"', () => {
    assert.equal(ZAV_TAX_ENABLED, false);
    assert.equal(isTaxEnabled(), false);
    const t = price({ customerId: 11, taxConfig: tax('exclusive') });
    assert.deepEqual(
      pick(t, ['taxMode', 'taxRate', 'taxRatePct', 'taxGroupId', 'taxGroupName', 'taxAmount', 'total']),
      { taxMode: 'disabled', taxRate: 0, taxRatePct: 0, taxGroupId: null, taxGroupName: '', taxAmount: 0, total: 930 },
    );
  });

  test('lines carry taxable revenue and cost (free pieces included)', () => {
    const t = price({ items: [{ product: TEA, ctn: 9, pcs: 0 }], promos: [freeOffer], paymentMethod: 'Credit' });
    assert.deepEqual(t.lines, [{ name: 'Tea', taxableRevenue: 8550, cost: 6360 }]);
  });
});

describe('stored records priced again', () => {
  // Sold in June on credit, B2C, to the 2 % customer, inclusive 2.5 %, with a deal of 10 from 2 cartons.
  const sold = price({
    items: [{ product: TEA, ctn: 5, pcs: 0 }],
    customerId: 11,
    paymentMethod: 'Credit',
    b2c: true,
    promos: [{ ...cartonDeal, requiredCartons: 2, ctnOffAmount: 10 }],
    taxConfig: tax('inclusive'),
    taxEnabled: true,
  });
  const invoice = {
    ...sold,
    items: [{ product: TEA, ctn: 5, pcs: 0 }],
    customerId: 11,
    paymentMethod: 'Credit',
    priceMode: 'B2C',
    date: '2025-06-20T10:00:00.000Z',
    ctnOffDeals: sold.ctnOffDeals,
  };

  test('give the stored figures after offers, discount and tax settings changed', () => {
    // Today: no offers, the customer has no discount, tax is off.
    const now = {
      promos: [],
      customers: [{ ...CUSTOMERS[0], discountPct: 0 }],
      taxConfig: tax('disabled'),
      products: PRODUCTS,
    };
    const again = computeTaxTotals({ ...recordPricingInput(invoice), ...now });
    assert.deepEqual(
      pick(again, [...MONEY, 'wholesalePct', 'taxMode', 'taxRate', 'taxGroupName']),
      pick(sold, [...MONEY, 'wholesalePct', 'taxMode', 'taxRate', 'taxGroupName']),
    );
    assert.equal(again.ctnOffDiscount, 50);
    // Without the stored context the same lines price differently today.
    assert.notEqual(computeTaxTotals({ items: invoice.items, customerId: 11, ...now }).total, sold.total);
  });

  test("a return prices its own lines in the invoice's context", () => {
    const ret = computeTaxTotals({
      ...recordPricingInput(invoice, { items: [{ product: TEA, ctn: 1, pcs: 0 }] }),
      promos: [],
      customers: [],
    });
    // One B2C carton of 980 inclusive: target 956.10, credit (no cash discount), 2 % wholesale 20; deal not reached.
    assert.deepEqual(
      pick(ret, [
        'subtotal',
        'cashDiscount',
        'wholesaleDiscount',
        'ctnOffDiscount',
        'taxableAmount',
        'taxAmount',
        'total',
      ]),
      {
        subtotal: 1000,
        cashDiscount: 0,
        wholesaleDiscount: 20,
        ctnOffDiscount: 0,
        taxableAmount: 936.1,
        taxAmount: 23.4,
        total: 959.5,
      },
    );
  });

  test('free pieces of the product itself cost what its stored snapshot says', () => {
    const snapshot = { ...TEA, costPrice: 60 }; // the list now holds cost 70
    const own = { ...freeOffer, freeProductId: null };
    const t = price({ items: [{ product: snapshot, ctn: 4, pcs: 0 }], promos: [own], paymentMethod: 'Credit' });
    assert.equal(t.lines[0].cost, (40 + 6) * 60);
  });
});

describe('pricing with the tax module on', () => {
  const on = (fields) => price({ taxEnabled: true, ...fields });
  const KEYS = [
    'taxableAmount',
    'taxAmount',
    'total',
    'profit',
    'taxMode',
    'taxRate',
    'taxRatePct',
    'taxGroupId',
    'taxGroupName',
  ];
  const cases = [
    [
      'inclusive ends at exactly the desired price',
      {
        customerId: 12,
        taxConfig: { ...tax('inclusive'), walkInTaxGroupId: 1 },
        customers: [{ ...CUSTOMERS[1], taxGroupId: 1 }],
      },
      {
        taxableAmount: 926.83,
        taxAmount: 23.17,
        total: 950,
        profit: 226.83,
        taxMode: 'inclusive',
        taxRate: 0.025,
        taxRatePct: 2.5,
        taxGroupId: 1,
        taxGroupName: 'Tax Group 2.5%',
      },
    ],
    [
      'inclusive with the 2 % customer: wholesale comes off on top',
      { customerId: 11, taxConfig: tax('inclusive') },
      {
        taxableAmount: 906.83,
        taxAmount: 22.67,
        total: 929.5,
        profit: 206.83,
        taxMode: 'inclusive',
        taxRate: 0.025,
        taxRatePct: 2.5,
        taxGroupId: 1,
        taxGroupName: 'Tax Group 2.5%',
      },
    ],
    [
      'exclusive adds tax on top of the desired price',
      { customerId: 11, paymentMethod: 'Credit', taxConfig: tax('exclusive') },
      {
        taxableAmount: 930,
        taxAmount: 23.25,
        total: 953.25,
        profit: 230,
        taxMode: 'exclusive',
        taxRate: 0.025,
        taxRatePct: 2.5,
        taxGroupId: 1,
        taxGroupName: 'Tax Group 2.5%',
      },
    ],
    [
      'walk-in uses the walk-in group',
      { taxConfig: tax('exclusive', 2) },
      {
        taxableAmount: 950,
        taxAmount: 4.75,
        total: 954.75,
        profit: 250,
        taxMode: 'exclusive',
        taxRate: 0.005,
        taxRatePct: 0.5,
        taxGroupId: 2,
        taxGroupName: 'Tax Group 0.5%',
      },
    ],
    [
      'a customer without a group pays no tax, even with a walk-in group',
      { customerId: 12, taxConfig: tax('exclusive', 2) },
      {
        taxableAmount: 950,
        taxAmount: 0,
        total: 950,
        profit: 250,
        taxMode: 'exclusive',
        taxRate: 0,
        taxRatePct: 0,
        taxGroupId: null,
        taxGroupName: '',
      },
    ],
    [
      'mode "disabled" in the settings',
      { customerId: 11, taxConfig: tax('disabled') },
      {
        taxableAmount: 930,
        taxAmount: 0,
        total: 930,
        profit: 230,
        taxMode: 'disabled',
        taxRate: 0,
        taxRatePct: 0,
        taxGroupId: null,
        taxGroupName: '',
      },
    ],
  ];
  for (const [name, fields, expected] of cases) test(name, () => assert.deepEqual(pick(on(fields), KEYS), expected));

  test('inclusive, several lines with a carton deal: tax on what is left', () => {
    const t = on({
      customerId: 11,
      taxConfig: tax('inclusive'),
      promos: [cartonDeal],
      items: [
        { product: TEA, ctn: 5, pcs: 0 },
        { product: GIFT, ctn: 0, pcs: 3 },
      ],
    });
    // Tea: target 4750/1.025 = 4634.146 - 100 wholesale - 75 deal = 4459.146 taxable;
    // Gift: 24/1.025 = 23.415 - 0.48 wholesale = 22.935. Cost 3500 + 15.
    assert.deepEqual(pick(t, MONEY), {
      subtotal: 5024,
      cashDiscount: 50.24,
      ltoDiscount: 391.2,
      ctnOffDiscount: 75,
      wholesaleDiscount: 100.48,
      taxableAmount: 4482.08,
      taxAmount: 112.05,
      total: 4594.13,
      profit: 967.08,
    });
  });

  test('the module switch itself can be turned on', () => {
    setTaxEnabled(true);
    try {
      const config = { taxConfig: tax('exclusive'), customers: CUSTOMERS };
      assert.deepEqual(getTaxRateInfo(11, config), {
        rate: 0.025,
        groupId: 1,
        groupName: 'Tax Group 2.5%',
        taxMode: 'exclusive',
      });
      assert.deepEqual(getTaxRateInfo(null, { ...config, taxConfig: tax('exclusive', 2) }), {
        rate: 0.005,
        groupId: 2,
        groupName: 'Tax Group 0.5%',
        taxMode: 'exclusive',
      });
      assert.equal(price({ customerId: 11, taxConfig: tax('exclusive') }).total, 953.25);
    } finally {
      setTaxEnabled(false);
    }
    assert.deepEqual(getTaxRateInfo(11, { taxConfig: tax('exclusive'), customers: CUSTOMERS }), {
      rate: 0,
      groupId: null,
      groupName: '',
      taxMode: 'disabled',
    });
  });
});

test('applyLineDiscount', () => {
  const cases = [
    [1000, 50, 'Cash', { cash: 10, lto: 40 }],
    [1000, 5, 'Digital', { cash: 5, lto: 0 }],
    [1000, 50, 'Credit', { cash: 0, lto: 50 }],
    [1000, 0, 'Cash', { cash: 0, lto: 0 }],
    [1000, -3, 'Credit', { cash: 0, lto: 0 }],
  ];
  for (const [base, gap, method, expected] of cases) assert.deepEqual(applyLineDiscount(base, gap, method), expected);
});

describe("the bill's special discount and a return's share of it", () => {
  const totals = price({});
  test('taken off total and profit', () => {
    const t = zavApplySpecial(totals, 50);
    assert.deepEqual(pick(t, ['billTotal', 'profitBeforeSpecial', 'specialDiscount', 'total', 'profit']), {
      billTotal: 950,
      profitBeforeSpecial: 250,
      specialDiscount: 50,
      total: 900,
      profit: 200,
    });
  });
  test('never below 0, never negative, none on an empty cart', () => {
    assert.deepEqual(pick(zavApplySpecial(totals, 1000), ['total', 'profit']), { total: 0, profit: -750 });
    assert.equal(zavApplySpecial(totals, -20).specialDiscount, 0);
    assert.equal(zavApplySpecial(totals, '12.345').specialDiscount, 12.35);
    assert.equal(zavApplySpecial(price({ items: [] }), 50).specialDiscount, 0);
  });
  test('a return carries its share', () => {
    const ret = zavCnSpecial({ total: 475, profit: 125 }, { totalPayable: 900, specialDiscount: 100 });
    assert.deepEqual(ret, { total: 427.5, profit: 77.5, specialDiscount: 47.5 });
    assert.deepEqual(zavCnSpecial({ total: 475, profit: 125 }, { totalPayable: 900 }), {
      total: 475,
      profit: 125,
      specialDiscount: 0,
    });
  });
});

describe('the POS cart as it stands', () => {
  const pos = {
    cart: [],
    customerId: null,
    paymentMethod: 'Cash',
    isCreditNoteMode: false,
    editingInvoice: null,
    specialDiscount: 0,
  };
  setPosStateSource(() => pos);
  const saved = { customersList: state.customersList, productsList: state.productsList, ltoPromos: state.ltoPromos };
  state.customersList = CUSTOMERS;
  state.productsList = PRODUCTS;
  state.ltoPromos = [cartonDeal];
  after(() => Object.assign(state, saved));

  test('customer, payment method and price mode come from the POS', () => {
    Object.assign(pos, { cart: [{ product: TEA, ctn: 5, pcs: 0 }], customerId: 11, paymentMethod: 'Credit' });
    assert.equal(getPosWholesaleDiscountPct(), 2);
    assert.deepEqual(pick(computeTaxTotals(), ['cashDiscount', 'wholesaleDiscount', 'ctnOffDiscount', 'total']), {
      cashDiscount: 0,
      wholesaleDiscount: 100,
      ctnOffDiscount: 75,
      total: 4575,
    });
    // One line alone, same context, cart untouched.
    assert.equal(zavLineFinalAmount(TEA, 1, 0), 930);
    assert.equal(pos.cart.length, 1);
  });

  test('B2C: forced for Individual customers, fixed while editing, override wins', () => {
    Object.assign(pos, { cart: [{ product: TEA, ctn: 1, pcs: 0 }], customerId: 13, paymentMethod: 'Cash' });
    assert.equal(zavB2CActive(), true);
    assert.equal(computeTaxTotals().total, 980);
    pos.customerId = null;
    assert.equal(zavB2CActive(), false);
    priceMode.isB2CMode = true;
    assert.equal(computeTaxTotals().total, 980);
    pos.editingInvoice = { priceMode: 'NORMAL' };
    assert.equal(zavB2CActive(), false);
    priceMode._b2cOverride = true;
    assert.equal(zavB2CActive(), true);
    Object.assign(priceMode, { isB2CMode: false, _b2cOverride: null });
    pos.editingInvoice = null;
  });

  test('the special discount is ignored in credit note mode', () => {
    Object.assign(pos, { cart: [{ product: TEA, ctn: 1, pcs: 0 }], customerId: null, specialDiscount: 30 });
    assert.equal(zavApplySpecial(computeTaxTotals()).total, 920);
    pos.isCreditNoteMode = true;
    assert.equal(zavApplySpecial(computeTaxTotals()).total, 950);
    pos.isCreditNoteMode = false;
  });
});
