// The account cover of the customers of a page of invoices, read when the
// page is drawn: each customer's record and the invoices that still owe
// (slim copies, through the owing mark of the statistics' keys, kept).
import { dbTx } from '../store/db.js';
import { zavCached, zavCacheFollow } from '../store/cache.js';
import { zavSlimSale } from '../store/slim.js';
import { zavIndexKeys, zavGetEach } from '../store/db-batch.js';
import { slimSalesStore } from '../store/stats-read.js';
import { STAT_KEYS, OWING_KEY } from '../lib/stats-keys.js';
import { accountCover } from '../lib/account-cover.js';
import { hasActiveCredit } from './invoice-flags.js';

const hasCustomer = (sale) => sale?.customerId !== null && sale?.customerId !== undefined && sale?.customerId !== '';

// Every invoice that still owes (slim), key -> invoice: read once, then
// patched by each commit of invoices, as every page of the register asks.
const OWING = 'owing';
const owes = (inv) => Array.isArray(inv?.[STAT_KEYS]) && inv[STAT_KEYS].includes(OWING_KEY);

zavCacheFollow(OWING, ['sales'], (kept, changes) => {
  const next = new Map(kept);
  for (const change of changes) {
    if (change.all) next.clear();
    for (const range of change.ranges) for (const key of [...next.keys()]) if (range.includes(key)) next.delete(key);
    for (const [key, invoice] of change.changes) {
      next.delete(key);
      if (invoice && owes(invoice)) next.set(key, zavSlimSale(invoice));
    }
  }
  return next;
});

async function readOwing() {
  const out = new Map();
  const store = slimSalesStore();
  const keys = await zavIndexKeys(store, STAT_KEYS, { eq: OWING_KEY });
  await zavGetEach(store, keys, (batch) => {
    for (const inv of batch) if (inv) out.set(inv.id, inv);
  });
  return out;
}

async function owingOf(customerIds) {
  const out = new Map(customerIds.map((id) => [id, []]));
  for (const inv of (await zavCached(OWING, readOwing)).values()) out.get(Number(inv?.customerId))?.push(inv);
  return out;
}

/**
 * Invoice key → its account cover (`accountCover`) for every owing invoice
 * of the customers `customerIds`; empty when it cannot be read.
 */
export async function zavCustomersCover(customerIds) {
  const out = new Map();
  if (!customerIds.length) return out;
  try {
    const owing = await owingOf(customerIds);
    for (const id of customerIds) {
      const customer = await dbTx('customers', 'readonly', (s) => s.get(id));
      if (!customer) continue;
      for (const [k, v] of accountCover(owing.get(id), customer.balance)) out.set(k, v);
    }
  } catch (err) {
    // The stored figures are shown instead: nothing is lost but the hint.
    console.warn('Account cover not read:', err);
  }
  return out;
}

/** The account cover of the invoices of `sales` that still owe. */
export function zavAccountCoverOf(sales) {
  const owing = (sales || []).filter((s) => hasCustomer(s) && hasActiveCredit(s));
  return zavCustomersCover([...new Set(owing.map((s) => Number(s.customerId)))]);
}
