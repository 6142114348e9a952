import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../../../app/store/state.js';
import { pricingContext, recordPricingInput } from '../../../app/store/pricing.js';
import { splitLineQuantity, documentLines } from '../../../app/printing/doc-lines.js';
import { invoiceHtml, printInvoice } from '../../../app/printing/invoice-doc.js';
import { creditNoteHtml } from '../../../app/printing/credit-note-doc.js';
import { WALK_IN_CUSTOMER } from '../../../app/printing/doc-data.js';

const product = (over = {}) => ({
  id: 7,
  name: 'Mango Juice 250ml',
  piecesPerCarton: 12,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
  b2cAddCtn: 0,
  b2cAddPcs: 0,
  costPrice: 6,
  ...over,
});
const sale = (over = {}) => ({
  id: 41,
  date: '2026-03-02T10:00:00.000Z',
  customerId: null,
  paymentMethod: 'Cash',
  priceMode: 'NORMAL',
  items: [{ product: product(), ctn: 0, pcs: 23 }],
  subtotal: 230,
  ltoDiscount: 20.7,
  ctnOffDiscount: 0,
  ctnOffDeals: {},
  cashDiscount: 2.3,
  wholesaleDiscount: 0,
  wholesalePct: 0,
  specialDiscount: 0,
  taxMode: 'disabled',
  taxRate: 0,
  taxRatePct: 0,
  taxGroupName: '',
  taxAmount: 0,
  totalPayable: 207,
  status: 'Paid',
  saleType: 'Sale at Store',
  ...over,
});
// The text of a full sheet: the receipt-only name rows left out.
const text = (html) =>
  html
    .replace(/<tr class="mc-name-row">.*?<\/tr>/gs, '')
    .replace(/<[^>]+>/g, ' ')
    .replace(/&amp;/g, '&')
    .replace(/\s+/g, ' ');

beforeEach(() => {
  state.ltoPromos = [];
  state.productsList = [];
  state.customersList = [];
  state.currencySymbol = 'Rs';
  state.defaultInvoiceNote = '';
});

describe('line quantities', () => {
  test('pieces are re-split into cartons and the rest', () => {
    const cases = [
      [
        [0, 23, 12],
        [1, 11],
      ],
      [
        [0, 11.9995, 12],
        [1, 0],
      ], // within 0.001 of a carton
      [
        [2, 5, 12],
        [2, 5],
      ],
      [
        [1, 13, 12],
        [2, 1],
      ],
      [
        [3, 0, 0],
        [3, 0],
      ], // no pieces per carton counts as 1
      [
        [0, 1.5, 12],
        [0, 1.5],
      ],
    ];
    for (const [[ctn, pcs, ppc], [cartons, pieces]] of cases) {
      const q = splitLineQuantity(ctn, pcs, ppc);
      assert.deepEqual([q.cartons, q.pieces], [cartons, pieces], `${ctn} CTN ${pcs} PCS of ${ppc}`);
    }
  });
});

describe('line figures from the pricing engine in the sale context', () => {
  test('cash sale: the gap splits into 1% cash discount and promotion saving; exclusive tax adds on', () => {
    const s = sale({ taxMode: 'exclusive', taxRate: 0.1, taxRatePct: 10 });
    const [line] = documentLines(s, pricingContext(recordPricingInput(s)));
    assert.deepEqual(
      [line.cartons, line.pieces, line.unitPrice, line.amount, line.discounts, line.tax, line.final],
      [1, 11, 120, 230, 23, 20.7, 227.7],
    );
  });

  test('credit sale and stored wholesale percentage, newest line first', () => {
    const s = sale({
      paymentMethod: 'Credit',
      wholesalePct: 5,
      items: [
        { product: product(), ctn: 0, pcs: 5 },
        { product: product({ id: 8, name: 'Second' }), ctn: 1, pcs: 0 },
      ],
    });
    const lines = documentLines(s, pricingContext(recordPricingInput(s)));
    assert.deepEqual(
      lines.map((l) => l.name),
      ['Second', 'Mango Juice 250ml'],
    );
    // 5 pieces: base 50, target 45: gap 5 all promotion (no cash discount on credit), wholesale 2.50
    assert.deepEqual([lines[1].unitPrice, lines[1].discounts, lines[1].final], [10, 7.5, 42.5]);
  });

  test('B2C price mode uses the B2C additions', () => {
    const s = sale({ priceMode: 'B2C', items: [{ product: product({ b2cAddPcs: 0.5 }), ctn: 0, pcs: 2 }] });
    const [line] = documentLines(s, pricingContext(recordPricingInput(s)));
    assert.equal(line.final, 19); // desired 2 x 9.50, below the base of 20
  });
});

describe('the printed invoice', () => {
  test('walk-in sale: "Walk-in Customer", no type, no FOC column, the totals rows', () => {
    const t = text(invoiceHtml(sale(), 41, WALK_IN_CUSTOMER, { withQr: true }));
    assert.match(t, /INVOICE # ZAV-41/);
    // no type row between the name and the outlet
    assert.match(t, /BILLED TO: Customer ID: N\/A Name: Walk-in Customer Outlet: - Phone: -/);
    assert.doesNotMatch(t, /FOC/);
    assert.match(t, /Total Cartons: 1 CTN \| Total Pieces: 11 PCS/);
    assert.match(
      t,
      /Subtotal: Rs 230\.00 LTO Promo Savings: Rs 20\.70 Wholesale Disc\. \(0%\): Rs 0\.00 Cash Purchase Disc\.: Rs 2\.30 Total To Pay: Rs 207\.00/,
    );
    assert.doesNotMatch(t, /Carton Deal:|Special Discount:|Tax \(/);
    assert.match(t, /Need assistance\? Scan the QR code Authorized Signature/);
  });

  test('named customer, credit paid partly later, free pieces, carton deal, tax and special discount', () => {
    state.ltoPromos = [
      {
        id: 1,
        productId: 7,
        type: 'FreePieces',
        requiredCartons: 1,
        freePiecesQty: 2,
        freeItemName: 'Mango Juice 250ml',
        status: 'Active',
      },
    ];
    const s = sale({
      customerId: 12,
      paymentMethod: 'Credit',
      tenderedAmount: 130,
      creditAdded: 120,
      sidePayments: [{ amount: 30 }],
      status: 'Unpaid / Partial',
      items: [{ product: product(), ctn: 2, pcs: 0 }],
      ctnOffDeals: { 7: { requiredCartons: 2, ctnOffAmount: 5 } },
      ltoDiscount: 34,
      ctnOffDiscount: 10,
      taxMode: 'exclusive',
      taxRate: 0.025,
      taxRatePct: 2.5,
      taxGroupName: 'Tax Group 2.5%',
      taxAmount: 5.15,
      specialDiscount: 3,
      totalPayable: 208.15,
      freePiecesApplied: [{ productId: 7, qty: 4 }],
    });
    const customer = {
      id: 12,
      name: 'Corner Store',
      type: 'Retailer',
      outletName: 'Main Bazaar',
      phone: '0300',
      balance: 450,
    };
    const html = invoiceHtml(s, 41, customer, { withQr: false });
    const t = text(html);
    assert.match(t, /Customer ID: 000012 Name: Corner Store Type: Retailer Outlet: Main Bazaar/);
    assert.match(
      t,
      /Paid at Till: Rs 100\.00 Paid Later: Rs 30\.00 Credit on this Invoice: Rs 120\.00 Total Outstanding Credit: Rs 450\.00/,
    );
    assert.match(t, /Buy 1 CTN, get 2 free Pcs of Mango Juice 250ml/);
    assert.match(t, /Buy 2 CTN, get Rs 5\.00 OFF on each CTN/);
    assert.match(html, /<th>FOC<\/th>/);
    assert.match(t, /Total Pieces: 0 PCS \+ 4 Free PCS Free Pieces Given: \+4 PCS of Mango Juice 250ml/);
    assert.match(t, /LTO Promo Savings: Rs 24\.00 Carton Deal: Rs 10\.00/);
    assert.match(t, /Tax Tax Group 2\.5% \(2\.50%\): Rs 5\.15 Special Discount: Rs 3\.00 Total To Pay: Rs 208\.15/);
    assert.doesNotMatch(t, /Need assistance/);
    assert.match(html, /<th class="zav-line">Product Description<\/th>/);
  });

  test("the shop's address, phone and tax number, cash tendered, change and the cashier", () => {
    Object.assign(state, {
      businessAddress: '12 Market Rd',
      businessPhone: '0300 1234567',
      businessTaxNumber: 'NTN-77',
    });
    try {
      const t = text(invoiceHtml(sale({ cashTendered: 500, changeGiven: 293, user: 'Amina' }), 41, WALK_IN_CUSTOMER));
      assert.match(t, /12 Market Rd Phone: 0300 1234567 Tax No: NTN-77/);
      assert.match(t, /Cash tendered: Rs 500\.00 Change: Rs 293\.00/);
      assert.match(t, /Cashier: Amina/);
      // An older cash sale was paid exactly; a credit sale counts no cash.
      assert.match(text(invoiceHtml(sale(), 41, WALK_IN_CUSTOMER)), /Cash tendered: Rs 207\.00 Change: Rs 0\.00/);
      assert.doesNotMatch(text(invoiceHtml(sale({ paymentMethod: 'Credit' }), 41, WALK_IN_CUSTOMER)), /Cash tendered/);
      Object.assign(state, { businessAddress: '', businessPhone: '', businessTaxNumber: '' });
      assert.doesNotMatch(text(invoiceHtml(sale(), 41, WALK_IN_CUSTOMER)), /Phone: 0300|Tax No:/);
    } finally {
      Object.assign(state, { businessAddress: '', businessPhone: '', businessTaxNumber: '' });
    }
  });

  test('names are escaped', () => {
    const s = sale({ items: [{ product: product({ name: '<img src=x onerror=alert(1)>' }), ctn: 1, pcs: 0 }] });
    const html = invoiceHtml(s, 1, { ...WALK_IN_CUSTOMER, name: 'A&B <b>' });
    assert.doesNotMatch(html, /<img|<b>/);
    assert.match(html, /&lt;img src=x onerror=alert\(1\)&gt;/);
  });

  test('a slimmed invoice is refused with the settled-history message', async () => {
    const said = [];
    globalThis.alert = (m) => said.push(m);
    try {
      const { items, ...rest } = sale();
      await printInvoice({ ...rest, slimmed: true, itemCount: 1 }, 41);
      assert.equal(said.length, 1);
      assert.match(
        said[0],
        /^This invoice is settled history\. .*cannot be reprinted, edited, reversed or used for a credit note\.\nTotals and payments are unchanged\.$/s,
      );
    } finally {
      delete globalThis.alert;
    }
  });
});

describe('the printed credit note', () => {
  const cn = (over = {}) => ({
    id: 3,
    type: 'FROM_INVOICE',
    originalInvoiceId: 41,
    originalInvoiceNumber: 'ZAV-41',
    date: '2026-03-03T09:00:00.000Z',
    customerId: null,
    priceMode: 'NORMAL',
    items: [{ product: product(), ctn: 1, pcs: 0 }],
    subtotal: 120,
    ltoDiscount: 12,
    ctnOffDiscount: 0,
    cashDiscount: 1.2,
    wholesaleDiscount: 0,
    taxMode: 'disabled',
    taxAmount: 0,
    totalPayable: 106.8,
    specialDiscount: 1.2,
    settlement: 'Cash',
    createdBy: 'anna',
    lineAmounts: { 7: { lineBase: 120, totalLineDiscount: 12, lineTaxAmt: 0, finalLineAmount: 108 } },
    ...over,
  });

  test('labels, negative amounts, stored line value and the closing note', () => {
    const html = creditNoteHtml(cn(), 3, WALK_IN_CUSTOMER, { withQr: true });
    const t = text(html);
    assert.match(t, /^ CREDIT NOTE ZAV ENTERPRISES .* CREDIT NOTE # CN-000003 /); // watermark, then the label
    assert.match(t, /CREDITED TO: Customer ID: N\/A Name: Walk-in Customer/);
    assert.match(
      t,
      /CREDIT NOTE DETAILS: Type: From Invoice Original Invoice: ZAV-41 Settlement: Cash Refund to Customer Created By: anna/,
    );
    assert.match(
      t,
      /Product Description \(Returned\) CTN \/ CASES PCS Unit Price Reversal Value Mango Juice 250ml 1 0 Rs 120\.00 -Rs 108\.00/,
    );
    assert.match(
      t,
      /Subtotal: -Rs 120\.00 LTO Promo Savings: -Rs 12\.00 Cash Purchase Disc\.: -Rs 1\.20 Special Discount Adjusted: -Rs 1\.20 Total Reversal: -Rs 106\.80/,
    );
    assert.match(html, /class="mc-totals-row grand mc-negative"><span>Total Reversal:/);
    assert.match(
      t,
      /This document is a CREDIT NOTE\. It reverses a previous transaction\. Stock has been restored and financial totals adjusted accordingly\./,
    );
    assert.match(html, /id="cn-qrcode"/);
  });

  test('an independent credit note prices its lines in its own context', () => {
    const t = text(
      creditNoteHtml(cn({ type: 'INDEPENDENT', lineAmounts: null, specialDiscount: 0 }), 4, WALK_IN_CUSTOMER),
    );
    assert.match(t, /Type: Independent Settlement/);
    assert.doesNotMatch(t, /Original Invoice:|Special Discount Adjusted|Wholesale/);
    assert.match(t, /Rs 120\.00 -Rs 108\.00/); // 1 CTN: base 120, desired 108
  });

  test("a wholesale customer's return shows the wholesale row, so the rows add up", () => {
    const t = text(
      creditNoteHtml(cn({ wholesaleDiscount: 2.4, wholesalePct: 2, totalPayable: 104.4 }), 5, WALK_IN_CUSTOMER),
    );
    assert.match(t, /LTO Promo Savings: -Rs 12\.00 Wholesale Disc\. \(2%\): -Rs 2\.40 Cash Purchase Disc\.: -Rs 1\.20/);
  });
});
