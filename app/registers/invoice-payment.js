// A payment received against a credit invoice: the side payment on the
// invoice, the customer's balance, payment history and credit ledger, in
// one transaction over re-read records. No DOM here.
import { zavCommit, zavIdbReq } from '../store/db.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { createSidePayment, invoiceNumber, SYSTEM_USER } from '../lib/records.js';
import { isReversed } from './invoice-flags.js';
import { ZavRegisterError } from './register-error.js';
import { laterBookDay } from '../store/day-sessions.js';
import { localDayKey } from '../lib/ranges.js';

const PAYMENT_STORES = Object.freeze(['sales', 'customers']);
// Balances at or below this count as settled.
const SETTLED = 0.009;
const TOLERANCE = 0.001;

/** What the invoice still owes: `creditAdded` when it is a number, else total − tendered. */
function invoiceCredit(sale) {
  const owed =
    typeof sale?.creditAdded === 'number' && Number.isFinite(sale.creditAdded)
      ? sale.creditAdded
      : safeFloat(sale?.totalPayable) - safeFloat(sale?.tenderedAmount);
  return Math.max(0, round2(owed));
}

/** Why no payment can be taken against `sale`, or null. */
export function paymentRefusal(sale) {
  if (!sale) return new ZavRegisterError('Invoice not found.', 'MISSING');
  if (isReversed(sale)) return new ZavRegisterError('Cannot clear credit for a reversed invoice.', 'REVERSED');
  if ((sale.status || 'Paid') === 'Paid' && safeFloat(sale.creditAdded) <= 0) {
    return new ZavRegisterError('Invoice is already fully paid and has no remaining credit.', 'PAID');
  }
  return null;
}

/**
 * {credit, balance, largest, proposed}: the invoice's credit, the customer's
 * balance, the largest payment (the smaller of the two) and the amount the
 * form proposes (0 when the balance is below the invoice's credit).
 * `onAccount`: the part of the invoice's credit that payments on the
 * account already settled (the form's view; the commit keeps the stored one).
 */
export function paymentLimits(sale, customer, onAccount = 0) {
  const credit = Math.max(0, round2(invoiceCredit(sale) - safeFloat(onAccount)));
  const balance = customer ? round2(customer.balance) : 0;
  const largest = Math.max(0, Math.min(credit, balance));
  return { credit, balance, largest, proposed: balance < credit ? 0 : largest };
}

/** The refusal text for `amount` (already rounded), or null when it may be recorded. */
function amountRefusal(amount, largest, symbol = '') {
  const range = `Payment must be between 0 and ${symbol}${round2(largest).toFixed(2)}.`;
  if (!Number.isFinite(amount) || amount < 0 || amount > largest + TOLERANCE) return range;
  if (amount === 0) return `Enter an amount above 0. ${range}`;
  return null;
}

/**
 * Records a payment of `amount` against invoice `id`. Resolves with {sale,
 * customer, amount} once committed; rejects with a ZavRegisterError for a
 * refusal, or with the failure, having written nothing.
 * @param {{amount: number, paymentDate: string, method: string, note?: string}} payment
 */
export function zavRecordInvoicePayment(id, payment, { now = new Date(), user = SYSTEM_USER, symbol = '' } = {}) {
  const amount = round2(Number(payment?.amount));
  return zavCommit(
    PAYMENT_STORES,
    async (tx) => {
      const sales = tx.objectStore('sales');
      const customers = tx.objectStore('customers');
      const sale = await zavIdbReq(sales.get(id));
      const refusal = paymentRefusal(sale);
      if (refusal) throw refusal;
      const hasCustomer = sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== '';
      const customer = hasCustomer ? (await zavIdbReq(customers.get(sale.customerId))) || null : null;
      const limits = paymentLimits(sale, customer);
      const bad = amountRefusal(Number.isNaN(Number(payment?.amount)) ? NaN : amount, limits.largest, symbol);
      if (bad) throw new ZavRegisterError(bad, 'AMOUNT');

      const no = invoiceNumber(id);
      const method = payment.method === 'Digital' ? 'Digital' : 'Cash';
      const note = String(payment.note || '').trim();
      if (customer) {
        const oldBalance = round2(customer.balance);
        const newBalance = Math.max(0, round2(oldBalance - amount));
        if (!Array.isArray(customer.creditAdjustments)) customer.creditAdjustments = [];
        customer.creditAdjustments.push({
          date: now.toISOString(),
          paymentDate: payment.paymentDate,
          oldBalance,
          newBalance,
          adjustment: -amount,
          note: note || `Payment against Invoice ${no}`,
          editedBy: user,
          type: 'payment_received',
          invoiceId: no,
          paymentMethod: method,
          source: 'invoice_payment',
        });
        customer.balance = newBalance;
        if (newBalance <= SETTLED) {
          customer.creditLedger = [];
          delete customer.overdueSticky;
        }
        await zavIdbReq(customers.put(customer));
      }

      sale.tenderedAmount = round2(safeFloat(sale.tenderedAmount) + amount);
      let left = Math.max(0, round2(limits.credit - amount));
      if (left < 0.01) left = 0;
      sale.creditAdded = left;
      sale.status = left === 0 ? 'Paid' : 'Unpaid / Partial';
      if (!Array.isArray(sale.sidePayments)) sale.sidePayments = [];
      const paid = createSidePayment({ date: payment.paymentDate, amount, method, note, receivedBy: user }, now);
      // Taken today after today was closed on this till: it counts on the next day.
      const later = localDayKey(paid.date) === localDayKey(now) ? laterBookDay(sale.branch, now) : null;
      if (later) paid.bookDay = later;
      sale.sidePayments.push(paid);
      await zavIdbReq(sales.put(sale));
      return { sale, customer, amount };
    },
    { label: 'Invoice payment' },
  );
}
