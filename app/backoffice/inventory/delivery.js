// Receiving one supplier's delivery of many lines: every product's stock and
// batches, a stock log entry per line and, when asked, the new supplier are
// written in one transaction, so a delivery is in the books whole or not at
// all. No DOM here: Node tests drive it directly.

import { zavCommit, zavIdbReq } from '../../store/db.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { createSupplier } from '../../lib/records.js';
import { applyAdjustment, readAdjustment, StockAdjustError, MSG_NOT_FOUND } from './stock-adjust.js';

export const DELIVERY_STORES = Object.freeze(['products', 'inventory_logs', 'suppliers']);
export const MSG_NO_LINES = 'Add at least one line with a product and a quantity.';
export const MSG_NO_SUPPLIER = 'Please enter the supplier of this delivery.';
export const MSG_BAD_COST = 'The cost of a piece must be a number of 0 or more.';

const lineError = (n, message) => new StockAdjustError(`Line ${n}: ${message}`, 'LINE');

/**
 * Checks the form: the supplier, the supplier's invoice number and the lines
 * ({productId, cartons, pieces, cost, expiry}); blank lines are left out.
 * Returns the delivery or throws StockAdjustError with the message to show.
 */
export function readDelivery({ supplier, invoiceNo, lines }) {
  const name = String(supplier ?? '').trim();
  if (!name) throw new StockAdjustError(MSG_NO_SUPPLIER, 'NO_SUPPLIER');
  const filled = (lines || []).filter(
    (l) => String(l.productId ?? '') !== '' || [l.cartons, l.pieces].some((q) => Number(q) > 0),
  );
  if (!filled.length) throw new StockAdjustError(MSG_NO_LINES, 'NO_LINES');
  const out = filled.map((l, i) => {
    let req;
    try {
      req = readAdjustment({ ...l, type: 'ADD', supplier: name });
    } catch (err) {
      if (err instanceof StockAdjustError) throw lineError(i + 1, err.message);
      throw err;
    }
    const costText = String(l.cost ?? '').trim();
    const cost = costText === '' ? null : Number(costText);
    if (cost !== null && !(Number.isFinite(cost) && cost >= 0)) throw lineError(i + 1, MSG_BAD_COST);
    return { ...req, cost: cost === null ? null : round2(cost) };
  });
  return { supplier: name, invoiceNo: String(invoiceNo ?? '').trim(), lines: out };
}

/**
 * Writes the delivery in one transaction. A line's cost, when given, becomes
 * the product's cost price (the latest purchase cost) and values its log
 * entry. `newSupplier` adds the supplier first. Resolves with
 * {lines: [{product, entry}], supplierId} once committed.
 */
export function commitDelivery(delivery, { now = new Date(), branch, user, newSupplier = false }) {
  const note = delivery.invoiceNo ? `Delivery, supplier invoice ${delivery.invoiceNo}` : 'Delivery';
  return zavCommit(
    DELIVERY_STORES,
    async (tx) => {
      let supplierId = null;
      if (newSupplier) {
        supplierId = await zavIdbReq(tx.objectStore('suppliers').add(createSupplier({ name: delivery.supplier })));
      }
      const products = tx.objectStore('products');
      const logs = tx.objectStore('inventory_logs');
      const read = new Map();
      const done = [];
      for (const line of delivery.lines) {
        let product = read.get(line.productId);
        if (!product) {
          product = await zavIdbReq(products.get(line.productId));
          if (!product) throw new StockAdjustError(MSG_NOT_FOUND, 'NOT_FOUND');
          read.set(line.productId, product);
        }
        if (line.cost !== null) product.costPrice = line.cost;
        const entry = applyAdjustment(product, line, { now, branch, user });
        if (line.cost !== null) entry.cost = round2(safeFloat(entry.qtyChange) * line.cost);
        entry.note = note;
        entry.id = await zavIdbReq(logs.add(entry));
        done.push({ product, entry });
      }
      for (const product of read.values()) await zavIdbReq(products.put(product));
      return { lines: done, supplierId };
    },
    { label: 'Delivery' },
  );
}
