// A reversal on the invoice's own day takes the invoice out of that day as
// if it never was; one on a later day leaves the closed day as printed and
// takes the sale and the money paid on it back on the day of the reversal.
import { round2, safeFloat } from './numbers.js';
import { invoicePaid } from './invoice-money.js';
import { localDayKey } from './ranges.js';

// The shop's day of a time: its local calendar day.
const dayOf = (time) => localDayKey(time);

/**
 * The day a reversal counts on: its own, or the later day it was booked on
 * (`reversedBookDay`) because it was made after its day had been closed.
 */
export const reversalDay = (invoice) => invoice?.reversedBookDay || invoice?.reversedAt;

/** Whether `invoice` was reversed on a day after its own (each the later day it was booked on, if any). */
export function reversedLater(invoice) {
  if (!invoice?.isReversed || !invoice.reversedAt || !invoice.date) return false;
  return dayOf(reversalDay(invoice)) > dayOf(invoice.bookDay || invoice.date);
}

/** What a reversal takes back on its day: {total, profit, tax, cash, digital} (cash and digital paid on it). */
export function reversalTakesBack(invoice) {
  const paid = invoicePaid(invoice);
  return {
    total: round2(safeFloat(invoice?.totalPayable)),
    profit: round2(safeFloat(invoice?.profit)),
    tax: round2(safeFloat(invoice?.taxAmount)),
    cash: paid.cash,
    digital: paid.digital,
  };
}
