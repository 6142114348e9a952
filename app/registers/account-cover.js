// The account cover of the customers of a page of invoices, read when the
// page is drawn: each customer's record and its invoices (slim copies).
import { dbTx } from '../store/db.js';
import { zavLoadCustomerSales } from '../store/db-read.js';
import { accountCover } from '../lib/account-cover.js';
import { hasActiveCredit } from './invoice-flags.js';

const hasCustomer = (sale) => sale?.customerId !== null && sale?.customerId !== undefined && sale?.customerId !== '';

/** The account cover of one customer (`accountCover`), or an empty map when it cannot be read. */
export async function customerCover(customerId) {
  try {
    const customer = await dbTx('customers', 'readonly', (s) => s.get(Number(customerId)));
    if (!customer) return new Map();
    return accountCover(await zavLoadCustomerSales(Number(customerId)), customer.balance);
  } catch (err) {
    // The stored figures are shown instead: nothing is lost but the hint.
    console.warn('Account cover not read:', err);
    return new Map();
  }
}

/** Invoice key → its account cover, for the invoices of `sales` that still owe. */
export async function zavAccountCoverOf(sales) {
  const ids = [
    ...new Set((sales || []).filter((s) => hasCustomer(s) && hasActiveCredit(s)).map((s) => Number(s.customerId))),
  ];
  const out = new Map();
  for (const map of await Promise.all(ids.map(customerCover))) for (const [k, v] of map) out.set(k, v);
  return out;
}
