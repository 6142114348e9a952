// Receiving and writing off stock by hand: the product (stock and batches)
// and its stock log entry are written in one transaction, so neither can be
// left without the other. No DOM here: Node tests drive it directly.

import { zavCommit, zavIdbReq } from '../../store/db.js';
import { addStockBatch, deductStockBatches } from '../../store/batches.js';
import { formatCtnPcs, piecesPerCarton, round2, roundQty, safeFloat } from '../../lib/numbers.js';

const ADJUST_STORES = Object.freeze(['products', 'inventory_logs']);
const LOG_TYPE = Object.freeze({ ADD: 'ADJUST_ADD', SUBTRACT: 'ADJUST_SUBTRACT' });

export const MSG_NO_PRODUCT = 'Please select a valid product.';
export const MSG_NO_QTY = 'Please enter a quantity greater than 0 for either Cartons or Pieces.';
export const MSG_BAD_QTY = 'Cartons and Pieces must be numbers of 0 or more.';
export const MSG_NOT_FOUND = 'Product not found.';
export const MSG_BAD_EXPIRY = 'Batch Expiry Date must be a valid date (YYYY-MM-DD).';

/** A refused adjustment; nothing was written. */
export class StockAdjustError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'StockAdjustError';
    this.code = code;
  }
}

// An empty field is 0; anything else must be a plain number.
function quantityField(text) {
  const s = String(text ?? '').trim();
  if (s === '') return 0;
  const n = Number(s);
  return Number.isFinite(n) ? n : NaN;
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
function validDay(text) {
  const m = ISO_DAY.exec(text);
  if (!m) return false;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

/**
 * Checks what the form holds and returns the adjustment request, or throws
 * StockAdjustError with the message to show.
 * @param {{productId: any, type: string, cartons: any, pieces: any, expiry?: string, supplier?: string}} input
 */
export function readAdjustment(input) {
  const productId = Number(input.productId);
  if (input.productId === '' || input.productId === null || !Number.isFinite(productId)) {
    throw new StockAdjustError(MSG_NO_PRODUCT, 'NO_PRODUCT');
  }
  const cartons = quantityField(input.cartons);
  const pieces = quantityField(input.pieces);
  if (Number.isNaN(cartons) || Number.isNaN(pieces) || cartons < 0 || pieces < 0) {
    throw new StockAdjustError(MSG_BAD_QTY, 'BAD_QTY');
  }
  if (cartons === 0 && pieces === 0) throw new StockAdjustError(MSG_NO_QTY, 'NO_QTY');
  const expiry = String(input.expiry ?? '').trim();
  if (expiry && !validDay(expiry)) throw new StockAdjustError(MSG_BAD_EXPIRY, 'BAD_EXPIRY');
  return {
    productId,
    type: input.type === 'SUBTRACT' ? 'SUBTRACT' : 'ADD',
    cartons,
    pieces,
    expiry: expiry || null,
    supplier: String(input.supplier ?? '').trim() || 'N/A',
  };
}

/** Pieces of `cartons` and loose `pieces` for a product (2 decimals). */
const adjustmentPieces = (product, cartons, pieces) =>
  roundQty(safeFloat(cartons) * piecesPerCarton(product) + safeFloat(pieces));

/**
 * Applies a checked adjustment in memory: changes stock and batches of
 * `product` and returns the log entry (without its key). Throws when a
 * write-off is larger than the stock.
 */
export function applyAdjustment(product, req, { now, branch, user }) {
  const ppc = piecesPerCarton(product);
  const qty = adjustmentPieces(product, req.cartons, req.pieces);
  const change = req.type === 'ADD' ? qty : -qty;
  const stock = roundQty(safeFloat(product.stock) + change);
  if (stock < -0.001) {
    throw new StockAdjustError(
      `✖ Cannot subtract ${formatCtnPcs(qty, ppc)}.\nCurrent stock is only ${formatCtnPcs(product.stock, ppc)}.`,
      'SHORT',
    );
  }
  if (req.type === 'ADD') addStockBatch(product, qty, req.expiry, now);
  else deductStockBatches(product, qty);
  product.stock = Math.max(0, stock);
  const cost = round2(qty * safeFloat(product.costPrice));
  return {
    date: now.toISOString(),
    type: LOG_TYPE[req.type],
    product: product.name,
    productId: product.id,
    qtyChange: change,
    supplier: req.supplier,
    branch,
    user,
    cost: req.type === 'ADD' ? cost : -cost,
    expiry: req.expiry,
    note: '',
  };
}

/**
 * Reads the product, applies the adjustment and writes product and log
 * entry in one transaction. Resolves with {product, entry, pieces} once
 * committed; a refusal or a failed write changes nothing.
 */
export function commitStockAdjustment(req, { now = new Date(), branch, user }) {
  return zavCommit(
    ADJUST_STORES,
    async (tx) => {
      const products = tx.objectStore('products');
      const product = await zavIdbReq(products.get(req.productId));
      if (!product) throw new StockAdjustError(MSG_NOT_FOUND, 'NOT_FOUND');
      const entry = applyAdjustment(product, req, { now, branch, user });
      await zavIdbReq(products.put(product));
      entry.id = await zavIdbReq(tx.objectStore('inventory_logs').add(entry));
      return { product, entry, pieces: Math.abs(entry.qtyChange) };
    },
    { label: 'Stock adjustment' },
  );
}
