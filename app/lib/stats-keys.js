// Derived keys on invoices that let the period statistics find the few
// invoices dated outside a range that can still change its figures: those
// that still owe, and those with a side payment on a day inside the range.
// They are derived, never required: whoever writes an invoice (sale commit,
// payments, settlements, slimming, restore, import) calls zavStatKeys on it,
// and the store upgrade fills them for records written before they existed.

/** Field: the distinct "YYYY-MM-DD" days of the invoice's side payments (multi-entry index). */
export const PAY_DAYS = 'payDays';
/** Field: 1 while the invoice still owes credit; absent otherwise. */
export const OWING = 'owing';

function paymentDays(invoice) {
  const days = new Set();
  for (const pay of Array.isArray(invoice.sidePayments) ? invoice.sidePayments : []) {
    if (pay && pay.date !== null && pay.date !== undefined) days.add(String(pay.date).slice(0, 10));
  }
  return [...days].sort();
}

const sameDays = (a, b) => Array.isArray(a) && a.length === b.length && a.every((d, i) => d === b[i]);

/**
 * Sets (or removes) the derived fields of `invoice` in place; returns true
 * when it changed anything. Fields are left out when empty so that most
 * invoices carry nothing extra and no index entry.
 */
export function zavStatKeys(invoice) {
  if (!invoice || typeof invoice !== 'object') return false;
  let changed = false;
  const days = paymentDays(invoice);
  if (days.length > 0) {
    if (!sameDays(invoice[PAY_DAYS], days)) {
      invoice[PAY_DAYS] = days;
      changed = true;
    }
  } else if (PAY_DAYS in invoice) {
    delete invoice[PAY_DAYS];
    changed = true;
  }
  if (Number(invoice.creditAdded) > 0) {
    if (invoice[OWING] !== 1) {
      invoice[OWING] = 1;
      changed = true;
    }
  } else if (OWING in invoice) {
    delete invoice[OWING];
    changed = true;
  }
  return changed;
}

/** Fills the derived fields of every invoice of a list (a restored or imported file); returns the list. */
export function zavStatKeysAll(invoices) {
  for (const inv of invoices || []) zavStatKeys(inv);
  return invoices;
}
