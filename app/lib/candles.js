// What one invoice or credit note puts into the dashboard's candle of its
// time: the candles read afresh and the days kept between loads add the
// same shares, so the two always agree.
import { round2, safeFloat } from './numbers.js';
import { reversedLater } from './reversal.js';
import { localDayKey } from './ranges.js';

/** A candle's empty figures. */
export const emptyFigures = () => ({ sales: 0, profit: 0, credit: 0, count: 0 });

/**
 * {sales, profit, credit, count} an invoice adds to the candle of its time;
 * null when it adds nothing. A reversal on a later day leaves the sale on
 * its own day, as the statistics do.
 */
export function invoiceShare(inv) {
  if (!inv || (inv.isReversed && !reversedLater(inv))) return null;
  return {
    sales: safeFloat(inv.totalPayable),
    profit: safeFloat(inv.profit),
    credit: safeFloat(inv.creditAdded),
    count: 1,
  };
}

/** A credit note takes its profit off its candle, so a day's profit is its "Period Profit". */
export function noteShare(cn) {
  if (!cn) return null;
  return { sales: 0, profit: -safeFloat(cn.profit), credit: 0, count: 0 };
}

/** Adds `share` to the figures `into` (`sign` -1 takes it back out). */
export function addShare(into, share, sign = 1) {
  into.sales = round2(into.sales + sign * share.sales);
  into.profit = round2(into.profit + sign * share.profit);
  into.credit = round2(into.credit + sign * share.credit);
  into.count += sign * share.count;
}

/** The local day a record's time falls on ('' when it has none), as its candle takes it. */
export function candleDay(rec) {
  const t = Date.parse(rec?.date);
  return Number.isNaN(t) ? '' : localDayKey(t);
}
