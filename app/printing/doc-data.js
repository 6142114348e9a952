// What a printed document reads besides its own record: the customer.

import { dbTx } from '../store/db.js';
import { findCustomer } from '../store/tax.js';

/** The stand-in for a sale without a customer. */
export const WALK_IN_CUSTOMER = Object.freeze({
  id: 'N/A',
  name: 'Walk-in Customer',
  outletName: '-',
  phone: '-',
  balance: 0,
  walkIn: true,
});

/** The customer record of a document (the shared list when the read fails), or the walk-in stand-in. */
export async function documentCustomer(customerId) {
  if (customerId === null || customerId === undefined || customerId === '') return WALK_IN_CUSTOMER;
  let rec = null;
  try {
    rec = await dbTx('customers', 'readonly', (s) => s.get(Number(customerId)));
  } catch (err) {
    console.error('Customer not read for printing:', err);
  }
  return (
    rec ||
    findCustomer(customerId) || { ...WALK_IN_CUSTOMER, id: customerId, name: `Customer #${customerId}`, walkIn: false }
  );
}
