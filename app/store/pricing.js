// The one pricing path: every line price, discount, promotion and tax of the
// cart, stored invoices, returns and self orders is computed here.

import { state } from './state.js';
import { safeFloat, round2, roundQty, piecesPerCarton } from '../lib/numbers.js';
import { activeOffersByProduct, getFreeProductId, findProduct, freePiecesFor, lineQuantity } from './promotions.js';
import { taxRateInfoFor, findCustomer, isTaxEnabled } from './tax.js';

/**
 * Price-mode state: the cashier's B2C toggle, and the switches a
 * recomputation of a stored invoice or a self order sets while it runs
 * (forced B2C, the stored carton-deal snapshot, the stored date).
 */
export const priceMode = {
  isB2CMode: false,
  /** @type {boolean|null} */
  _b2cOverride: null,
  /** @type {Object<string,{requiredCartons:number, ctnOffAmount:number}>|null} */
  _ctnOffSnap: null,
  /** @type {string|Date|null} */
  _calcDateOverride: null,
};

/**
 * What the POS screen tells the engine (the POS hands in its reader with
 * setPosStateSource): {cart, customerId, paymentMethod, isCreditNoteMode,
 * editingInvoice, specialDiscount}. Without a POS: an empty walk-in cash cart.
 */
export function posState() {
  const pos = (posSource && posSource()) || {};
  return {
    cart: Array.isArray(pos.cart) ? pos.cart : [],
    customerId: pos.customerId ?? null,
    paymentMethod: pos.paymentMethod || 'Cash',
    isCreditNoteMode: Boolean(pos.isCreditNoteMode),
    editingInvoice: pos.editingInvoice || null,
    specialDiscount: pos.specialDiscount,
  };
}

let posSource = null;

/** The POS screen hands in the reader of its state (the engine sits below it). */
export function setPosStateSource(read) {
  posSource = typeof read === 'function' ? read : null;
}

/** The selected POS customer record, or null for walk-in. */
function posCustomer(pos = posState()) {
  return findCustomer(pos.customerId);
}

/**
 * What one carton and one piece sell for before any B2C addition. The form
 * stores an empty desired price as 0, so 0 means "none": the carton sells at
 * its base price, the piece at the carton's desired price ÷ pieces per carton
 * when that is set, else at its base price. Free goods go through an offer
 * or a base price of 0, never through a desired price of 0.
 * @returns {{carton: number, piece: number}}
 */
export function sellingPrices(product) {
  const ppc = piecesPerCarton(product);
  const basePcs = safeFloat(product?.basePricePiece);
  const desCtn = safeFloat(product?.desiredPriceCarton);
  const desPcs = safeFloat(product?.desiredPricePiece);
  const carton = desCtn > 0 ? desCtn : basePcs * ppc;
  let piece = basePcs;
  if (desPcs > 0) piece = desPcs;
  else if (desCtn > 0) piece = round2(desCtn / ppc);
  return { carton, piece };
}

/** Selling price of a carton, plus the B2C addition in B2C mode. */
export function zavDesCtn(product, b2c) {
  return sellingPrices(product).carton + (b2c ? safeFloat(product?.b2cAddCtn) : 0);
}

/** Selling price of a piece, plus the B2C addition in B2C mode. */
export function zavDesPcs(product, b2c) {
  return sellingPrices(product).piece + (b2c ? safeFloat(product?.b2cAddPcs) : 0);
}

/** Individual customers always buy at B2C prices. */
export function zavB2CForced(pos = posState()) {
  return posCustomer(pos)?.type === 'Individual';
}

/** Whether B2C prices apply to the POS cart now. */
export function zavB2CActive(pos = posState()) {
  if (priceMode._b2cOverride !== null && priceMode._b2cOverride !== undefined) return Boolean(priceMode._b2cOverride);
  if (pos.editingInvoice) return pos.editingInvoice.priceMode === 'B2C';
  return Boolean(priceMode.isB2CMode) || zavB2CForced(pos);
}

/**
 * Splits a line's gap into the cash purchase discount (at most 1 % of the
 * base, cash and digital only) and the promotion saving (the rest).
 */
export function applyLineDiscount(lineBase, gap, paymentMethod) {
  const g = safeFloat(gap);
  if (g <= 0) return { cash: 0, lto: 0 };
  if (paymentMethod === 'Cash' || paymentMethod === 'Digital') {
    const cash = Math.min(g, safeFloat(lineBase) * 0.01);
    return { cash, lto: g - cash };
  }
  return { cash: 0, lto: g };
}

/** Wholesale percentage of a customer record (0 for walk-in). */
function wholesalePctOf(customer) {
  const pct = safeFloat(customer?.discountPct);
  return pct > 0 ? pct : 0;
}

/** The selected POS customer's automatic discount percentage. */
export function getPosWholesaleDiscountPct() {
  return wholesalePctOf(posCustomer());
}

/**
 * Prices one line. `ctx` is a pricingContext(): {paymentMethod, b2c,
 * ctnOffSnap, offers (active offers by product), products, tax, wholesalePct}.
 * Amounts stay unrounded except where the rules round them, so an inclusive
 * line lands exactly on its desired price; computeTaxTotals rounds the sums.
 */
export function priceLine(line, ctx) {
  const product = line.product || {};
  const { ppc, pieces, cartons } = lineQuantity(line);
  const ctn = safeFloat(line.ctn);
  const pcs = safeFloat(line.pcs);
  const r = ctx.tax.rate;
  const mode = ctx.tax.taxMode;

  const offers = ctx.offers.get(Number(product.id)) || {};
  let cost = pieces * safeFloat(product.costPrice);
  const free = offers.FreePieces || null;
  const freeQty = freePiecesFor(free, cartons);
  if (freeQty > 0) {
    const giverId = getFreeProductId(free, product.id, ctx.products);
    // Own pieces cost what the line's product (a stored snapshot) says.
    const giver = Number(giverId) === Number(product.id) ? product : findProduct(giverId, ctx.products) || product;
    cost += freeQty * safeFloat(giver.costPrice);
  }

  const base = round2(ctn * (safeFloat(product.basePricePiece) * ppc) + pcs * safeFloat(product.basePricePiece));
  const desired = round2(ctn * zavDesCtn(product, ctx.b2c) + pcs * zavDesPcs(product, ctx.b2c));
  const target = Math.max(0, mode === 'inclusive' && r > 0 ? desired / (1 + r) : desired);
  const gap = Math.min(base, Math.max(0, base - target));
  const { cash, lto } = applyLineDiscount(base, gap, ctx.paymentMethod);
  const wholesale = ctx.wholesalePct > 0 ? Math.min(base, (base * ctx.wholesalePct) / 100) : 0;

  const deal = ctx.ctnOffSnap ? ctx.ctnOffSnap[product.id] || null : offers.CartonDiscount || null;
  let ctnOff = 0;
  if (deal) {
    const required = safeFloat(deal.requiredCartons);
    if (required > 0 && cartons >= required) {
      const room = Math.max(0, base - cash - lto - wholesale);
      ctnOff = Math.min(round2(Math.floor(cartons) * safeFloat(deal.ctnOffAmount)), room);
    }
  }

  const taxable = Math.max(0, base - cash - lto - wholesale - ctnOff);
  const tax = mode !== 'disabled' && r > 0 ? taxable * r : 0;
  return {
    name: product.name,
    productId: product.id,
    deal: deal
      ? { requiredCartons: safeFloat(deal.requiredCartons), ctnOffAmount: safeFloat(deal.ctnOffAmount) }
      : null,
    subtotal: base,
    cash,
    lto: lto + ctnOff,
    ctnOff,
    wholesale,
    taxable,
    tax,
    cost,
    pieces: roundQty(pieces),
  };
}

/** The POS cart with its customer, payment method, price mode and recomputation switches, as an input. */
export function posPricingInput() {
  const pos = posState();
  return {
    items: pos.cart,
    customerId: pos.customerId,
    paymentMethod: pos.paymentMethod,
    b2c: zavB2CActive(pos),
    date: priceMode._calcDateOverride,
    ctnOffSnap: priceMode._ctnOffSnap,
  };
}

/** A stored {taxMode, taxRate, taxGroupId, taxGroupName} as the engine's tax info. */
function storedTax(tax) {
  const taxMode = tax.taxMode || 'disabled';
  const rate = taxMode === 'disabled' ? 0 : Math.max(0, safeFloat(tax.rate));
  return { rate, groupId: tax.groupId ?? null, groupName: tax.groupName || '', taxMode };
}

/**
 * The pricing context of an explicit input, or of the POS cart when none is
 * given. Input: {items, customer | customerId, paymentMethod, b2c, date,
 * ctnOffSnap, promos, products, customers, taxConfig, taxEnabled, tax,
 * wholesalePct}; missing fields mean walk-in, "Cash", normal prices, now, no
 * snapshot, shared lists, and the customer's tax group and discount.
 * `tax` ({rate, taxMode, groupId, groupName}) and `wholesalePct` replace what
 * the customer would get today, for records priced as they were stored.
 */
export function pricingContext(input) {
  if (!input) input = posPricingInput();
  const customers = input.customers || state.customersList;
  const customer = input.customer !== undefined ? input.customer : findCustomer(input.customerId, customers);
  const tax = input.tax
    ? storedTax(input.tax)
    : taxRateInfoFor(customer || null, {
        taxConfig: input.taxConfig || state.taxConfig,
        taxEnabled: input.taxEnabled ?? isTaxEnabled(),
      });
  const pct =
    input.wholesalePct !== undefined && input.wholesalePct !== null
      ? Math.max(0, safeFloat(input.wholesalePct))
      : wholesalePctOf(customer);
  return {
    items: Array.isArray(input.items) ? input.items : [],
    paymentMethod: input.paymentMethod || 'Cash',
    b2c: Boolean(input.b2c),
    date: input.date || null,
    ctnOffSnap: input.ctnOffSnap || null,
    offers: activeOffersByProduct(input.date || null, input.promos || state.ltoPromos),
    products: input.products || state.productsList,
    wholesalePct: pct,
    tax,
  };
}

/**
 * The pricing input of a stored invoice or credit note: its lines, customer,
 * payment method, price mode, date, carton-deal snapshot, and the tax and
 * wholesale percentage it was saved with.
 * `overrides` replace fields (e.g. {items} for a return's lines).
 */
export function recordPricingInput(record, overrides = {}) {
  const r = record || {};
  const deals =
    r.ctnOffDeals && typeof r.ctnOffDeals === 'object' && !Array.isArray(r.ctnOffDeals) ? r.ctnOffDeals : null;
  return {
    items: Array.isArray(r.items) ? r.items : [],
    customerId: r.customerId ?? null,
    paymentMethod: r.paymentMethod || 'Cash',
    b2c: r.priceMode === 'B2C',
    date: r.date || null,
    ctnOffSnap: deals,
    // A record without tax fields was saved with tax off.
    tax: {
      rate: r.taxRate ?? safeFloat(r.taxRatePct) / 100,
      taxMode: r.taxMode || 'disabled',
      groupId: r.taxGroupId ?? null,
      groupName: r.taxGroupName || '',
    },
    wholesalePct: safeFloat(r.wholesalePct),
    ...overrides,
  };
}

/**
 * Totals of a cart: each line priced by `priceLine`, every money sum
 * rounded to 2 decimals. Without `input`, the POS cart as it stands.
 */
export function computeTaxTotals(input) {
  const ctx = pricingContext(input);
  const sum = { subtotal: 0, cash: 0, lto: 0, ctnOff: 0, wholesale: 0, taxable: 0, tax: 0, cost: 0 };
  const ctnOffDeals = {};
  const lines = [];
  for (const line of ctx.items) {
    if (!line || !line.product) continue;
    const priced = priceLine(line, ctx);
    for (const key of Object.keys(sum)) sum[key] += priced[key];
    if (priced.deal) ctnOffDeals[priced.productId] = priced.deal;
    lines.push({ name: priced.name, taxableRevenue: round2(priced.taxable), cost: round2(priced.cost) });
  }
  const taxableAmount = round2(sum.taxable);
  const taxAmount = round2(sum.tax);
  return {
    subtotal: round2(sum.subtotal),
    cashDiscount: round2(sum.cash),
    ltoDiscount: round2(sum.lto),
    ctnOffDiscount: round2(sum.ctnOff),
    ctnOffDeals,
    wholesaleDiscount: round2(sum.wholesale),
    wholesalePct: ctx.wholesalePct,
    taxableAmount,
    taxAmount,
    total: round2(taxableAmount + taxAmount),
    profit: round2(taxableAmount - round2(sum.cost)),
    lines,
    taxMode: ctx.tax.taxMode,
    taxRate: ctx.tax.rate,
    taxRatePct: round2(ctx.tax.rate * 100),
    taxGroupId: ctx.tax.groupId,
    taxGroupName: ctx.tax.groupName,
  };
}

/**
 * Final amount of one line alone (all discounts, carton deal and tax),
 * priced in the POS context or in `input`'s.
 */
export function zavLineFinalAmount(product, ctn, pcs, input) {
  const base = input || posPricingInput();
  return computeTaxTotals({ ...base, items: [{ product, ctn, pcs }] }).total;
}

/**
 * Takes the bill's special discount off the total and profit. `special`
 * omitted: the POS's typed value (0 in credit note mode). An empty cart
 * never has one.
 */
export function zavApplySpecial(totals, special) {
  let v = 0;
  if (totals.lines && totals.lines.length > 0) {
    if (special === undefined) {
      const pos = posState();
      v = pos.isCreditNoteMode ? 0 : safeFloat(pos.specialDiscount);
    } else {
      v = safeFloat(special);
    }
  }
  v = round2(Math.max(0, v));
  return {
    ...totals,
    billTotal: totals.total,
    profitBeforeSpecial: totals.profit,
    specialDiscount: v,
    total: Math.max(0, round2(totals.total - v)),
    profit: round2(totals.profit - v),
  };
}

/**
 * A return's share of its invoice's special discount: the return's total in
 * proportion to what the invoice came to before that discount.
 */
export function zavCnSpecial(totals, invoice) {
  const d = safeFloat(invoice?.specialDiscount);
  const before = safeFloat(invoice?.totalPayable) + d;
  if (d <= 0 || before <= 0) return { ...totals, specialDiscount: 0 };
  const share = round2((totals.total * d) / before);
  return {
    ...totals,
    specialDiscount: share,
    total: round2(totals.total - share),
    profit: round2(totals.profit - share),
  };
}
