// What money an invoice took in and what its returns gave back: the one
// place the refund cap, the return dialog and the statistics of a reversal
// on a later day read it from. No DOM, no store.
import { round2, safeFloat } from './numbers.js';

const sideOf = (inv) => (Array.isArray(inv?.sidePayments) ? inv.sidePayments.filter(Boolean) : []);

/**
 * {atTill, tillMethod, side, cash, digital, total}: what was paid on
 * `invoice` at the till and by side payments, split by kind of money. A cash
 * or digital sale was paid in full at the till.
 */
export function invoicePaid(invoice) {
  const total = round2(safeFloat(invoice?.totalPayable));
  const side = sideOf(invoice);
  const sideTotal = side.reduce((s, p) => round2(s + safeFloat(p.amount)), 0);
  const isCredit = invoice?.paymentMethod === 'Credit';
  const atTill = isCredit ? Math.max(0, round2(safeFloat(invoice.tenderedAmount) - sideTotal)) : total;
  const tillMethod = isCredit ? invoice?.tenderedMethod || 'Cash' : invoice?.paymentMethod || 'Cash';
  let cash = tillMethod === 'Digital' ? 0 : atTill;
  let digital = tillMethod === 'Digital' ? atTill : 0;
  for (const p of side) {
    if (p.method === 'Digital') digital = round2(digital + safeFloat(p.amount));
    else cash = round2(cash + safeFloat(p.amount));
  }
  return { atTill, tillMethod, side, sideTotal, cash, digital, total: round2(cash + digital) };
}

/** {cash, digital, credit} a credit note settled: its stored split, else its whole value by its settlement. */
export function noteSettlement(note) {
  const split = note?.settlementSplit && typeof note.settlementSplit === 'object' ? note.settlementSplit : null;
  if (split) {
    return { cash: safeFloat(split.cash), digital: safeFloat(split.digital), credit: safeFloat(split.credit) };
  }
  const v = safeFloat(note?.totalPayable);
  const s = note?.settlement;
  return { cash: s === 'Cash' ? v : 0, digital: s === 'Digital' ? v : 0, credit: s === 'Credit' ? v : 0 };
}

/** What is left to refund in cash or digitally on `invoice`: paid on it less the refunds of its `notes`, not below 0. */
export function refundLeft(invoice, notes) {
  const refunded = (notes || []).reduce((s, n) => {
    const { cash, digital } = noteSettlement(n);
    return round2(s + cash + digital);
  }, 0);
  return Math.max(0, round2(invoicePaid(invoice).total - refunded));
}

/** The refusal of a refund of `refund` when only `left` may be refunded, or null. */
export function refundRefusal(refund, left, symbol = '', invoiceNo = 'this invoice') {
  if (!Number.isFinite(left) || round2(refund) <= round2(left) + 0.009) return null;
  const m = (v) => `${symbol} ${round2(v).toFixed(2)}`.trim();
  return (
    `🚫 REFUND BLOCKED\nThe Cash + Digital refund (${m(refund)}) is higher than what was paid on ${invoiceNo} ` +
    `and not yet refunded (${m(left)}).\nSettle the rest as Credit Reduce, or leave it unsettled.`
  );
}
