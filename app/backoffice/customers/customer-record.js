// The customer directory's rules without the DOM: search matching, reading
// the typed amounts, the new record and the credit edit (balance, its
// adjustment entry and the overdue mark as one new record). Node tests import it.

import { round2, safeFloat } from '../../lib/numbers.js';
import { getCustomerOverdueInfo } from '../../lib/overdue.js';
import { localDateText } from '../../lib/text.js';

export const CUSTOMER_TYPES = Object.freeze(['Wholesaler', 'Retailer', 'Individual']);
export const typeText = (c) => c?.type || 'Retail';

/** A refused form; the message is shown and nothing is written. */
export class CustomerFormError extends Error {
  constructor(message) {
    super(message);
    this.name = 'CustomerFormError';
  }
}

/** "cust-12", "cust12" and "12" find customer 12; otherwise name, outlet, phone or area contain the text. */
export function matchesCustomer(c, query) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return true;
  const num = /^(?:cust-?)?(\d+)$/.exec(q);
  if (num && Number(num[1]) === Number(c.id)) return true;
  return [c.name, c.outletName, c.phone, c.area].some((v) =>
    String(v ?? '')
      .toLowerCase()
      .includes(q),
  );
}

/** A typed amount: empty is 0; anything else must be a finite number within `min`..`max`. */
function readAmount(text, label, { min = 0, max = Infinity } = {}) {
  const s = String(text ?? '').trim();
  if (s === '') return 0;
  const n = Number(s);
  if (!Number.isFinite(n)) throw new CustomerFormError(`${label} must be a number.`);
  if (n < min || n > max) {
    throw new CustomerFormError(
      max === Infinity ? `${label} cannot be below ${min}.` : `${label} must be between ${min} and ${max}.`,
    );
  }
  return round2(n);
}

const readLimit = (text) => readAmount(text, 'Credit Limit');
const readDiscount = (text) => readAmount(text, 'Auto Discount %', { max: 100 });

/** The record for a new customer from the typed values. */
export function newCustomerRecord(v) {
  const name = String(v.name ?? '').trim();
  if (!name) throw new CustomerFormError('Please enter the Customer Name.');
  const creditLimit = readLimit(v.creditLimit);
  const discountPct = readDiscount(v.discountPct);
  // Optional: without one, self orders stay off for this customer.
  const soPassword = String(v.soPassword ?? '').trim() ? String(v.soPassword) : '';
  const taxGroupId =
    v.taxGroupId === '' || v.taxGroupId === undefined || v.taxGroupId === null ? null : Number(v.taxGroupId);
  return {
    name,
    outletName: String(v.outletName ?? '').trim(),
    phone: String(v.phone ?? '').trim(),
    area: String(v.area ?? '').trim(),
    type: CUSTOMER_TYPES.includes(v.type) ? v.type : 'Retailer',
    balance: 0,
    totalTrades: 0,
    creditLimit,
    discountPct,
    taxGroupId: Number.isFinite(taxGroupId) ? taxGroupId : null,
    soPassword,
    creditLedger: [],
    creditAdjustments: [],
  };
}

/**
 * The customer after a directory credit edit, or throws CustomerFormError.
 * @param {object} customer the stored record
 * @param {{newBalance:string, creditLimit:string, discountPct:string, paymentDate:string,
 *   method:string, note:string, user:string, now?:Date}} v
 * @returns {{record:object, change:number, old:number, next:number}}
 */
export function applyCreditEdit(customer, v) {
  const text = String(v.newBalance ?? '').trim();
  const next = Number(text);
  if (text === '' || !Number.isFinite(next)) throw new CustomerFormError('New Balance must be a number.');
  if (next < 0) throw new CustomerFormError('New Balance cannot be negative: a payment cannot exceed the balance.');
  const creditLimit = readLimit(v.creditLimit);
  const discountPct = readDiscount(v.discountPct);
  const now = v.now || new Date();
  const old = round2(safeFloat(customer.balance));
  const newBalance = round2(next);
  const change = round2(newBalance - old);
  const record = { ...customer, creditLimit, discountPct };
  if (Math.abs(change) >= 0.001) {
    const decrease = change < 0;
    record.creditAdjustments = [
      ...(Array.isArray(customer.creditAdjustments) ? customer.creditAdjustments : []),
      {
        date: now.toISOString(),
        paymentDate: v.paymentDate || localDateText(now),
        oldBalance: old,
        newBalance,
        adjustment: change,
        note: String(v.note ?? ''),
        editedBy: v.user,
        type: decrease ? 'manual_credit_payment' : 'manual_adjustment',
        source: 'customer_directory',
        paymentMethod: decrease ? v.method || 'Cash' : null,
      },
    ];
    if (newBalance <= 0.009 || old <= 0.009) {
      record.creditLedger = [];
      delete record.overdueSticky;
    } else if (decrease && !customer.overdueSticky) {
      const { overdue, count } = getCustomerOverdueInfo(customer, now.getTime());
      if (overdue > 0.009) record.overdueSticky = { amount: overdue, count, since: now.toISOString() };
    }
  }
  record.balance = newBalance;
  return { record, change, old, next: newBalance };
}

/** The adjustment preview line of the credit form. */
export function previewText(current, nextText, method, symbol) {
  const change = round2(safeFloat(nextText) - safeFloat(current));
  if (Math.abs(change) < 0.001) return 'No change';
  if (change > 0) return `⬆ INCREASE by +${symbol} ${change.toFixed(2)}`;
  let text = `⬇ DECREASE by ${symbol} ${Math.abs(change).toFixed(2)} (Payment)`;
  if (method) text += `\nMethod: ${method}${method === 'Cash' ? ' → adds to Cash Drawer' : ''}`;
  return text;
}
