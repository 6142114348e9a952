// Derived keys on invoices that let the period statistics find the few
// invoices dated outside a range that can still change its figures: those
// that still owe, and those with a side payment on a day inside the range.
// They are derived, never required: whoever writes an invoice (sale commit,
// payments, settlements, slimming, restore, import) calls zavStatKeys on it,
// and the store upgrade fills them for records written before they existed.
// Days are local days (ranges.js), as the statistics read them.
// Both live in one multi-entry field so that the store needs one index: an
// upgrade that adds an index walks every invoice once per index.
import { localDayKey } from './ranges.js';
import { reversedLater, reversalDay } from './reversal.js';

/**
 * Field: OWING_KEY while the invoice still owes, then the distinct
 * "YYYY-MM-DD" days of its side payments, of a reversal on a later day and
 * of the later day it was booked on.
 */
export const STAT_KEYS = 'statKeys';
/** The entry that marks an invoice that still owes: a number, so that no range of day strings takes it in. */
export const OWING_KEY = 1;
/** The range spec of day entries only, for a range with an open end. */
export const DAY_KEYS = Object.freeze({ lo: '0', hi: '9\uffff' });

// Fields an earlier layout of the keys used; a write drops them.
const OLD_FIELDS = ['payDays', 'owing'];

/**
 * The day a sale counts on: its own, or the later day it was booked on
 * (`bookDay`) because it was made after its own day had been closed.
 */
export const saleDay = (invoice) => invoice?.bookDay || invoice?.date;

function wantedKeys(invoice) {
  const days = new Set();
  // A sale booked on a later day is read with that day's figures.
  if (invoice.bookDay) days.add(localDayKey(invoice.bookDay));
  for (const pay of Array.isArray(invoice.sidePayments) ? invoice.sidePayments : []) {
    if (pay && pay.date !== null && pay.date !== undefined) days.add(localDayKey(pay.bookDay || pay.date));
  }
  // A reversal on a later day changes that day's figures too.
  if (reversedLater(invoice)) days.add(localDayKey(reversalDay(invoice)));
  const keys = [...days].sort();
  if (Number(invoice.creditAdded) > 0) keys.unshift(OWING_KEY);
  return keys;
}

const sameKeys = (a, b) => Array.isArray(a) && a.length === b.length && a.every((k, i) => k === b[i]);

/**
 * Sets (or removes) the derived field of `invoice` in place; returns true
 * when it changed anything. The field is left out when empty so that most
 * invoices carry nothing extra and no index entry.
 */
export function zavStatKeys(invoice) {
  if (!invoice || typeof invoice !== 'object') return false;
  let changed = false;
  for (const old of OLD_FIELDS) {
    if (old in invoice) {
      delete invoice[old];
      changed = true;
    }
  }
  const keys = wantedKeys(invoice);
  if (keys.length > 0) {
    if (!sameKeys(invoice[STAT_KEYS], keys)) {
      invoice[STAT_KEYS] = keys;
      changed = true;
    }
  } else if (STAT_KEYS in invoice) {
    delete invoice[STAT_KEYS];
    changed = true;
  }
  return changed;
}

/** Fills the derived fields of every invoice of a list (a restored or imported file); returns the list. */
export function zavStatKeysAll(invoices) {
  for (const inv of invoices || []) zavStatKeys(inv);
  return invoices;
}
