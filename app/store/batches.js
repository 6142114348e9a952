// Stock batches: a product's stock split by arrival and expiry, so dated
// goods leave first. Batches hold quantities only; callers change `stock`
// themselves by the same amount in the same write.

import { state } from './state.js';
import { roundQty, safeFloat } from '../lib/numbers.js';
import { localDay } from './promotions.js';

/** Time stamp given to stock that existed before batches were kept. */
export const PRE_BATCH_ADDED_AT = '1970-01-01T00:00:00.000Z';
/** A batch at or below this many pieces is gone. */
const EMPTY_BATCH = 0.001;
const EXPIRY_WARNING_DAYS = 30;

/** Appends a batch of `qty` pieces (never merged); nothing for 0 or less. */
export function addStockBatch(product, qty, expiry, now = new Date()) {
  const pieces = roundQty(qty);
  if (pieces <= 0) return;
  if (!Array.isArray(product.batches)) product.batches = [];
  product.batches.push({ qty: pieces, expiry: expiry || null, addedAt: now.toISOString() });
}

// A date that does not parse counts as no expiry.
const expiryTime = (b) => localDay(b.expiry)?.getTime() ?? null;
const addedTime = (b) => {
  const t = Date.parse(b.addedAt);
  return Number.isNaN(t) ? 0 : t;
};

/** First expiry, first out; undated last; then first in, first out. */
function consumptionOrder(a, b) {
  const ea = expiryTime(a);
  const eb = expiryTime(b);
  if (ea !== null && eb !== null && ea !== eb) return ea - eb;
  if (ea !== null && eb === null) return -1;
  if (ea === null && eb !== null) return 1;
  return addedTime(a) - addedTime(b);
}

/**
 * Takes `qty` pieces out of the batches in consumption order and returns
 * what no batch could give (0 when they sufficed).
 */
export function deductStockBatches(product, qty) {
  let need = roundQty(qty);
  if (need <= 0) return 0;
  let batches = Array.isArray(product.batches) ? product.batches : [];
  if (batches.length === 0 && safeFloat(product.stock) > 0) {
    batches = [{ qty: roundQty(product.stock), expiry: null, addedAt: PRE_BATCH_ADDED_AT }];
  }
  batches.sort(consumptionOrder);
  for (const batch of batches) {
    if (need <= 0) break;
    const have = roundQty(batch.qty);
    const take = roundQty(Math.min(have, need));
    batch.qty = roundQty(have - take);
    need = roundQty(need - take);
  }
  product.batches = batches.filter((b) => safeFloat(b.qty) > EMPTY_BATCH);
  return need;
}

/**
 * One {product, batch, status} per dated batch with stock: "EXPIRED" before
 * today, "EXPIRING" up to and including today + 30 days.
 */
export function getExpiringProducts(products = state.productsList, now = new Date()) {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const horizon = new Date(now.getFullYear(), now.getMonth(), now.getDate() + EXPIRY_WARNING_DAYS);
  const found = [];
  for (const product of products || []) {
    for (const batch of product?.batches || []) {
      if (!batch || !batch.expiry || safeFloat(batch.qty) <= 0) continue;
      const day = localDay(batch.expiry);
      if (!day) continue;
      if (day < today) found.push({ product, batch, status: 'EXPIRED' });
      else if (day <= horizon) found.push({ product, batch, status: 'EXPIRING' });
    }
  }
  return found;
}

/** The earliest expiry among the product's batches with stock, or null. */
export function getNearestExpiry(product) {
  let best = null;
  let bestTime = Infinity;
  for (const batch of product?.batches || []) {
    if (!batch || !batch.expiry || safeFloat(batch.qty) <= 0) continue;
    const t = localDay(batch.expiry)?.getTime();
    if (t === undefined || Number.isNaN(t)) continue;
    if (t < bestTime) {
      bestTime = t;
      best = batch.expiry;
    }
  }
  return best;
}
