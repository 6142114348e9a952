// Cart arithmetic without the screen: normalizing a line, the stock limits
// of adding and editing, fitting a typed amount to a quantity, and the
// promotion hint. The screen (pos-cart.js) shows what these decide.

import { state } from '../store/state.js';
import {
  round2,
  roundQty,
  safeFloat,
  piecesPerCarton,
  formatCtnPcs,
  formatQtyNumber,
  hasValidPrice,
} from '../lib/numbers.js';
import {
  getActiveFreeLto,
  getActiveCtnOffLto,
  freePiecesFor,
  findProduct,
  getFreeProductId,
} from '../store/promotions.js';
import { zavLineFinalAmount, posPricingInput } from '../store/pricing.js';
import { linePieces } from '../lib/records.js';
import { nameText } from '../lib/text.js';

const q = (name) => `"${nameText(name)}"`;

const NO_VALID_PRICE = 'This product has no valid price.';

/** Re-splits a line into whole cartons and the rest in pieces (in place). */
export function normalizeCartItem(line) {
  const ppc = piecesPerCarton(line.product);
  const total = Math.max(0, roundQty(safeFloat(line.ctn) * ppc + safeFloat(line.pcs)));
  let ctn = Math.floor(total / ppc);
  let pcs = roundQty(total - ctn * ppc);
  if (pcs >= ppc - 0.001) {
    ctn += 1;
    pcs = 0;
  }
  line.ctn = ctn;
  line.pcs = Math.max(0, pcs);
  return line;
}

/**
 * What adding one more of `product` does: {qty (pieces to add), sound,
 * message} or {refused: true, sound, message, kind?}; `index` is the existing line.
 */
export function zavAddDecision(cart, product, creditNoteMode) {
  // A broken price would sell (or refund) at 0.00 without anyone noticing.
  if (!hasValidPrice(product)) return { refused: true, sound: 'error', kind: 'danger', message: NO_VALID_PRICE };
  const index = cart.findIndex((l) => l && l.product && Number(l.product.id) === Number(product.id));
  if (creditNoteMode) return { index, qty: 1 };
  const stock = roundQty(safeFloat(product.stock));
  if (stock <= 0) {
    return { refused: true, sound: 'error', message: `STOCK ZERO EXCEEDED: Cannot add ${q(product.name)}.` };
  }
  if (index >= 0) {
    const remaining = roundQty(stock - linePieces(cart[index]));
    if (remaining <= 0)
      return { refused: true, sound: 'warning', message: `STOCK EXCEEDED: ${q(product.name)} exceeds stock.` };
    if (remaining < 1) {
      return {
        index,
        qty: remaining,
        sound: 'warning',
        message: `⚠️ LOW STOCK: Only ${formatQtyNumber(remaining)} piece(s) of ${q(product.name)} were left in stock.\n\nAdded ${formatQtyNumber(remaining)} instead of 1.`,
      };
    }
    return { index, qty: 1 };
  }
  if (stock < 1) {
    return {
      index,
      qty: stock,
      sound: 'warning',
      message: `⚠️ LOW STOCK: Only ${formatQtyNumber(stock)} piece(s) of ${q(product.name)} in stock.\n\nAdded ${formatQtyNumber(stock)} to the cart instead of 1.`,
    };
  }
  return { index, qty: 1 };
}

/**
 * A typed carton or piece count: {ctn, pcs} to set, or {refused, message}
 * when it would go over the stock (invoice mode).
 */
export function zavQtyDecision(line, field, value, creditNoteMode) {
  const v = Math.max(0, safeFloat(value));
  const next = { ctn: safeFloat(line.ctn), pcs: safeFloat(line.pcs), [field]: v };
  const total = roundQty(next.ctn * piecesPerCarton(line.product) + next.pcs);
  if (!creditNoteMode && total > roundQty(safeFloat(line.product.stock)) + 0.001) {
    return { refused: true, message: `STOCK OVERFLOW: ${q(line.product.name)} exceeds stock!` };
  }
  return normalizeCartItem({ product: line.product, ...next });
}

/** Effective price of one carton and of one piece alone, without the carton deal. */
function zavUnitPrices(product, input = posPricingInput()) {
  const plain = { ...input, ctnOffSnap: {} };
  return {
    carton: round2(zavLineFinalAmount(product, 1, 0, plain)),
    piece: round2(zavLineFinalAmount(product, 0, 1, plain)),
  };
}

/**
 * The most cartons (then pieces) that the amount buys with the carton deal
 * counted; `base` is the fit without it. Returns `base` when the deal gains nothing.
 */
export function zavFitQtyWithCtnOff(product, amount, base, prices, creditNoteMode, input = posPricingInput()) {
  const limit = amount + 0.005;
  const line = (c, p) => zavLineFinalAmount(product, c, p, input);
  if (line(base.ctn, base.pcs) > limit) return base;
  const ppc = piecesPerCarton(product);
  const max = creditNoteMode ? base.ctn + 5000 : Math.max(base.ctn, Math.floor(safeFloat(product.stock) / ppc));
  let lo = base.ctn;
  let hi = max;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (line(mid, 0) <= limit) lo = mid;
    else hi = mid - 1;
  }
  const left = round2(amount - line(lo, 0));
  let pcs = prices.piece > 0 && left > 0 ? roundQty(left / prices.piece) : 0;
  if (pcs > 0 && line(lo, pcs) > limit) pcs = 0;
  if (lo === base.ctn && pcs < base.pcs) return base;
  return { ctn: lo, pcs };
}

/**
 * The quantity a typed amount buys: {ctn, pcs, amountShown?, warn?} or
 * {stop: true, message}. `amountShown` is set when stock cut the quantity.
 */
export function zavAmountToQty(product, amount, creditNoteMode, input = posPricingInput()) {
  const a = safeFloat(amount);
  if (a <= 0) return { ctn: 0, pcs: 0 };
  const prices = zavUnitPrices(product, input);
  if (prices.carton <= 0 && prices.piece <= 0)
    return { stop: true, message: 'Cannot calculate quantity: effective price is zero.' };
  const ctn = prices.carton > 0 ? Math.floor(a / prices.carton) : 0;
  const remaining = round2(a - ctn * prices.carton);
  const pcs = remaining > 0 && prices.piece > 0 ? roundQty(remaining / prices.piece) : 0;
  let fit = { ctn, pcs };
  const deal = getActiveCtnOffLto(product.id, input.date || null);
  if (deal && safeFloat(deal.ctnOffAmount) > 0 && safeFloat(deal.requiredCartons) > 0) {
    try {
      fit = zavFitQtyWithCtnOff(product, a, fit, prices, creditNoteMode, input);
    } catch (err) {
      console.warn('Carton Deal amount fit skipped:', err);
    }
  }
  if (creditNoteMode) return fit;
  const ppc = piecesPerCarton(product);
  const stock = roundQty(safeFloat(product.stock));
  if (roundQty(fit.ctn * ppc + fit.pcs) <= stock + 0.001) return fit;
  if (stock <= 0) return { stop: true, message: 'Insufficient stock for this amount.' };
  const cut = normalizeCartItem({ product, ctn: 0, pcs: stock });
  return {
    ctn: cut.ctn,
    pcs: cut.pcs,
    amountShown: round2(zavLineFinalAmount(product, cut.ctn, cut.pcs, input)),
    warn:
      `⚠️ STOCK LIMIT REACHED!\n\nProduct: ${q(product.name)}\nAvailable Stock: ${formatCtnPcs(stock, ppc)}\n\n` +
      'Quantity AND Amount have been REDUCED to match available stock.\nEntered amount exceeds available stock.',
  };
}

/** The line's promotion hint; a carton deal's text replaces a free-pieces text. */
export function zavCartPromoText(product, cartons, date = null) {
  let text = 'None';
  const free = getActiveFreeLto(product.id, date);
  if (free) {
    const giver = findProduct(getFreeProductId(free, product.id), state.productsList);
    const name = free.freeItemName || giver?.name || product.name;
    const reached = cartons >= safeFloat(free.requiredCartons) && safeFloat(free.requiredCartons) > 0;
    text = reached
      ? `Free ${formatQtyNumber(freePiecesFor(free, cartons))} Pcs (${name})`
      : `Buy ${formatQtyNumber(free.requiredCartons)} CTN, Get ${formatQtyNumber(free.freePiecesQty)} Free Pcs (${name})`;
  }
  const deal = getActiveCtnOffLto(product.id, date);
  if (deal) {
    const reached = safeFloat(deal.requiredCartons) > 0 && cartons >= safeFloat(deal.requiredCartons);
    text = reached
      ? `Rs. ${formatQtyNumber(deal.ctnOffAmount)} OFF each CTN (applied)`
      : `Buy ${formatQtyNumber(deal.requiredCartons)} CTN, Get Rs. ${formatQtyNumber(deal.ctnOffAmount)} Off/CTN`;
  }
  return text;
}
