// Customers by key for lists that show a customer number: the name beside
// "CUST-n", read from the shared customer list.
import { state } from './state.js';
import { nameText } from '../lib/text.js';

let seen = { list: null, byKey: new Map() };

function byKey() {
  const list = state.customersList;
  if (seen.list !== list) {
    seen = { list, byKey: new Map((list || []).filter(Boolean).map((c) => [Number(c.id), c])) };
  }
  return seen.byKey;
}

const noCustomer = (id) => id === null || id === undefined || id === '';

/** The customer record of a key, or null. */
export const customerOf = (id) => (noCustomer(id) ? null : byKey().get(Number(id)) || null);

/** `number` followed by the customer's name ("CUST-5 · Ali & Sons"), as text; the number alone when unknown. */
export function withCustomerName(number, id) {
  const c = customerOf(id);
  return c ? `${number} · ${nameText(c.name)}` : number;
}

/** The customer's name as a CSV column shows it: "Walk-in" for none, empty when unknown. */
export function customerCsvName(id) {
  if (noCustomer(id)) return 'Walk-in';
  const c = customerOf(id);
  return c ? nameText(c.name) : '';
}

/** Keys of the customers whose name or outlet name holds `q` (lower case). */
export function customersNamed(q) {
  const text = String(q ?? '')
    .trim()
    .toLowerCase();
  const keys = new Set();
  if (!text) return keys;
  for (const c of byKey().values()) {
    const hay = `${c.name ?? ''}\n${c.outletName ?? ''}`.toLowerCase();
    if (hay.includes(text)) keys.add(Number(c.id));
  }
  return keys;
}
