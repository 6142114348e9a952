// A customer's account against its credit invoices, oldest first: what the
// balance no longer holds was paid on the account (the customer directory),
// and those payments settle the oldest invoices first. Derived when drawn;
// no stored figure changes. No DOM, no store.
import { round2, safeFloat } from './numbers.js';

const owing = (inv) =>
  inv &&
  !inv.isReversed &&
  inv.status !== 'Reversed' &&
  inv.paymentMethod === 'Credit' &&
  safeFloat(inv.creditAdded) > 0;

// Newest first; the same time falls back to the key, so the order is whole.
const newestFirst = (a, b) =>
  String(b.date || '').localeCompare(String(a.date || '')) || safeFloat(b.id) - safeFloat(a.id);

/**
 * Per invoice key of the customer's `invoices` that still owe: {owed,
 * onAccount, stored}: the balance is laid on the newest invoices, and what
 * an invoice's stored credit keeps beyond its share counts as settled on
 * account. Invoices that owe nothing are not listed.
 * @returns {Map<number, {owed: number, onAccount: number, stored: number}>}
 */
export function accountCover(invoices, balance) {
  const out = new Map();
  let left = Math.max(0, round2(safeFloat(balance)));
  for (const inv of (invoices || []).filter(owing).sort(newestFirst)) {
    const stored = round2(safeFloat(inv.creditAdded));
    const owed = Math.min(stored, left);
    left = round2(left - owed);
    out.set(Number(inv.id), { owed, onAccount: round2(stored - owed), stored });
  }
  return out;
}

/** Whether an entry of accountCover shows its invoice as settled on account. */
export const settledOnAccount = (cover) => Boolean(cover) && cover.owed <= 0.009 && cover.onAccount > 0;
