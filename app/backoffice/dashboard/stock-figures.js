// The dashboard's stock figures: what the shelves are worth, what runs low,
// what expires, and what sells fastest in the period.

import { safeFloat, round2, piecesPerCarton } from '../../lib/numbers.js';
import { zavDesCtn, zavDesPcs } from '../../store/pricing.js';
import { getExpiringProducts } from '../../store/batches.js';
import { zavSlimSale } from '../../store/slim.js';
import { reversedLater } from '../../lib/reversal.js';

const FAST_SELLING_TOP = 5;
const BANNER_NAMES = 5;

/** {retail, cost} of all stock: whole cartons at the carton price, the rest at the piece price. */
export function inventoryValue(products) {
  let retail = 0;
  let cost = 0;
  for (const p of products || []) {
    const stock = safeFloat(p?.stock);
    if (!(stock > 0)) continue;
    const ppc = piecesPerCarton(p);
    const cartons = Math.floor(stock / ppc);
    retail = round2(retail + cartons * zavDesCtn(p, false) + (stock - cartons * ppc) * zavDesPcs(p, false));
    cost = round2(cost + stock * safeFloat(p.costPrice));
  }
  return { retail, cost };
}

/** Products whose stock is at or below their minimum. */
export const lowStockProducts = (products) =>
  (products || []).filter((p) => p && safeFloat(p.stock) <= safeFloat(p.minStock));

/** {found, expired, banner}: batches expiring within 30 days or expired, and the banner text ('' when none). */
export function expiryAlerts(products, now = new Date()) {
  const found = getExpiringProducts(products, now);
  const expired = found.filter((f) => f.status === 'EXPIRED').length;
  if (found.length === 0) return { found, expired, banner: '' };
  const names = [...new Set(found.map((f) => f.product.name))].slice(0, BANNER_NAMES);
  const more = found.length > BANNER_NAMES ? '...' : '';
  return {
    found,
    expired,
    banner:
      `EXPIRY ALERT: ${found.length} stock batch(es) (${expired} already EXPIRED) need attention within 30 days — ` +
      `Products: ${names.join(', ')}${more}. Old/expired stock is sold first automatically (FEFO).`,
  };
}

/**
 * Counts pieces per product name over the period invoices of a branch,
 * one invoice at a time: `add(invoice)`, then `top()` gives the five
 * largest [name, pieces].
 */
export function fastSellingCounter({ branch, inRange }) {
  const pieces = new Map();
  return {
    add(inv) {
      if (!inv || (inv.isReversed && !reversedLater(inv)) || inv.branch !== branch || !inRange(inv.date)) return;
      for (const [, name, qty] of zavSlimSale(inv).lite) {
        pieces.set(name, round2((pieces.get(name) || 0) + safeFloat(qty)));
      }
    },
    top: () => [...pieces.entries()].sort((a, b) => b[1] - a[1]).slice(0, FAST_SELLING_TOP),
  };
}
