// Per-line figures of a printed invoice or credit note, recomputed from the
// stored record with the pricing engine in the record's own context
// (pricingContext(recordPricingInput(record))). No DOM here.

import { safeFloat, round2, roundQty, piecesPerCarton } from '../lib/numbers.js';
import { priceLine } from '../store/pricing.js';
import { freePiecesFor, findProduct, getSaleFreePieces } from '../store/promotions.js';

/**
 * Whole cartons and loose pieces of a line. A rest within 0.001 of a full
 * carton counts as one more carton.
 */
export function splitLineQuantity(ctn, pcs, ppcRaw) {
  const ppc = piecesPerCarton(ppcRaw);
  const total = roundQty(safeFloat(ctn) * ppc + safeFloat(pcs));
  let cartons = Math.floor(total / ppc);
  let pieces = roundQty(total - cartons * ppc);
  if (pieces >= ppc - 0.001) {
    cartons += 1;
    pieces = 0;
  }
  if (pieces < 0) pieces = 0;
  return { ppc, cartons, pieces, total };
}

/**
 * @typedef {object} DocLine
 * @property {object} product
 * @property {string} name
 * @property {number} cartons
 * @property {number} pieces
 * @property {number} unitPrice per carton when the line has cartons, else per piece
 * @property {number} amount base amount before discounts and tax
 * @property {number} discounts cash + promotion + carton deal + wholesale
 * @property {number} tax
 * @property {number} final taxable + tax
 * @property {number} foc free pieces the line earned
 * @property {string} freeNote
 * @property {string} dealNote
 */

/**
 * Lines of a stored record, newest first (the last added on top).
 * @param {{money?: (v:number) => string}} [options] how the deal note shows its amount
 * @returns {DocLine[]}
 */
export function documentLines(record, ctx, { money = (v) => round2(v).toFixed(2) } = {}) {
  const out = [];
  const items = Array.isArray(record.items) ? record.items : [];
  for (let i = items.length - 1; i >= 0; i--) {
    const line = items[i];
    if (!line || !line.product) continue;
    const product = line.product;
    const q = splitLineQuantity(line.ctn, line.pcs, product.piecesPerCarton);
    const bpp = safeFloat(product.basePricePiece);
    // Priced as stored, so the lines add up to the totals saved with the record.
    const priced = priceLine({ product, ctn: line.ctn, pcs: line.pcs }, ctx);
    const discounts = priced.cash + priced.lto + priced.wholesale;

    // The engine's own pick of the offers active at the record's date.
    const free = ctx.offers?.get(Number(product.id))?.FreePieces || null;
    const foc = freePiecesFor(free, q.total / q.ppc);
    let freeNote = '';
    if (free) {
      const giver = free.freeProductId ? findProduct(free.freeProductId, ctx.products) : null;
      const freeName = free.freeItemName || giver?.name || product.name;
      freeNote = `Buy ${safeFloat(free.requiredCartons)} CTN, get ${safeFloat(free.freePiecesQty)} free Pcs of ${freeName}`;
    }
    const dealNote = priced.deal
      ? `Buy ${priced.deal.requiredCartons} CTN, get ${money(priced.deal.ctnOffAmount)} OFF on each CTN`
      : '';

    out.push({
      product,
      name: product.name || '',
      cartons: q.cartons,
      pieces: q.pieces,
      unitPrice: round2(q.cartons > 0 ? bpp * q.ppc : bpp),
      amount: round2(q.total * bpp),
      discounts: round2(discounts),
      tax: round2(priced.tax),
      final: round2(priced.taxable + priced.tax),
      foc,
      freeNote,
      dealNote,
    });
  }
  return out;
}

/**
 * The free pieces given with a record: [{qty, name}], one per giving product
 * (stored on the record, else recomputed at its date).
 */
export function freePiecesGiven(record, ctx) {
  const entries = getSaleFreePieces(record, { products: ctx.products });
  return entries
    .filter((e) => safeFloat(e.qty) > 0)
    .map((e) => {
      const fromLine = (record.items || []).find((l) => l?.product && Number(l.product.id) === Number(e.productId));
      const name = fromLine?.product?.name || findProduct(e.productId, ctx.products)?.name || `Product #${e.productId}`;
      return { qty: roundQty(e.qty), name };
    });
}

/** Carton, piece and free totals of the lines. */
export function lineTotals(lines, given) {
  return {
    cartons: roundQty(lines.reduce((a, l) => a + l.cartons, 0)),
    pieces: roundQty(lines.reduce((a, l) => a + l.pieces, 0)),
    free: roundQty((given || []).reduce((a, g) => a + g.qty, 0)),
  };
}

/** The promotion savings shown beside the carton deal, which the record's LTO discount includes. */
export function promoSavings(record) {
  return Math.max(0, round2(safeFloat(record.ltoDiscount) - safeFloat(record.ctnOffDiscount)));
}

/**
 * The stored reversal value of a credit note line, when the record keeps
 * per-line amounts (returns against an invoice); null otherwise.
 */
export function storedLineAmount(record, productId) {
  const amounts = record?.lineAmounts;
  if (!amounts) return null;
  let entry = null;
  if (Array.isArray(amounts)) entry = amounts.find((a) => a && Number(a.productId ?? a.id) === Number(productId));
  else if (typeof amounts === 'object') entry = amounts[productId] ?? amounts[String(productId)];
  const v = entry ? Number(entry.finalLineAmount) : NaN;
  return Number.isFinite(v) ? round2(v) : null;
}
