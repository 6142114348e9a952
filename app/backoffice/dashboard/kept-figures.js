// The dashboard's figures that walk every product and customer (stock
// value, low stock, expiring stock, overdue credit), kept between loads.
// A write hands the shared lists over as new arrays (the lists cache is
// patched with each commit), so the same arrays on the same local day give
// the same figures; a new day ages the expiry and 60-day overdue marks.

import { round2 } from '../../lib/numbers.js';
import { localDayKey } from '../../lib/ranges.js';
import { getCustomerOverdueInfo } from '../../lib/overdue.js';
import { inventoryValue, lowStockProducts, expiryAlerts } from './stock-figures.js';

let kept = null;

/** {amount, count} of credit more than 60 days old over every customer. */
export function overdueTotal(customers, now = new Date()) {
  let amount = 0;
  let count = 0;
  for (const c of customers || []) {
    const info = getCustomerOverdueInfo(c, now);
    amount = round2(amount + info.overdue);
    count += info.count;
  }
  return { amount: round2(amount), count };
}

/**
 * {value, low, overdue, expiry} of these lists today: worked out once per
 * pair of lists and local day.
 */
export function keptStockFigures(products, customers, now = new Date()) {
  const day = localDayKey(now);
  if (kept && kept.products === products && kept.customers === customers && kept.day === day) return kept.figures;
  const figures = {
    value: inventoryValue(products),
    low: lowStockProducts(products),
    overdue: overdueTotal(customers, now),
    expiry: expiryAlerts(products, now),
  };
  kept = { products, customers, day, figures };
  return figures;
}
