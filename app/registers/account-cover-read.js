// The account cover of the customers of a page of invoices, read when the
// page is drawn: each customer's record and the invoices that still owe
// (slim copies, found by customer and credit still added), so a page reads
// only its own customers' whatever the years of history.
import { state } from '../store/state.js';
import { dbTx, isFallbackMode } from '../store/db.js';
import { zavCacheFollow, zavCacheGet, zavCachePut, zavCacheGeneration } from '../store/cache.js';
import { zavSlimSale } from '../store/slim.js';
import { readTx, zavIndexKeys, zavGetEach } from '../store/db-batch.js';
import { slimSalesStore } from '../store/stats-read.js';
import { CUSTOMER_CREDIT } from '../store/db-schema.js';
import { STAT_KEYS, OWING_KEY } from '../lib/stats-keys.js';
import { accountCover } from '../lib/account-cover.js';
import { hasActiveCredit } from './invoice-flags.js';

const hasCustomer = (sale) => sale?.customerId !== null && sale?.customerId !== undefined && sale?.customerId !== '';
const customerOf = (sale) => (hasCustomer(sale) ? Number(sale.customerId) : null);

// Customer key -> Map(invoice key -> slim invoice that still owes), for
// the customers read so far; patched by each commit of invoices.
const OWING = 'owing';
const owes = (inv) => Array.isArray(inv?.[STAT_KEYS]) && inv[STAT_KEYS].includes(OWING_KEY);

zavCacheFollow(OWING, ['sales'], (kept, changes) => {
  const next = new Map([...kept].map(([customer, invoices]) => [customer, new Map(invoices)]));
  for (const change of changes) {
    for (const invoices of next.values()) {
      if (change.all) invoices.clear();
      for (const range of change.ranges)
        for (const key of [...invoices.keys()]) if (range.includes(key)) invoices.delete(key);
      for (const key of change.changes.keys()) invoices.delete(key);
    }
    for (const [key, invoice] of change.changes) {
      if (invoice && owes(invoice)) next.get(customerOf(invoice))?.set(key, { ...zavSlimSale(invoice), id: key });
    }
  }
  return next;
});

// A customer's entries: its key as a number and as text, credit above nothing.
const rangesOf = (id) => [id, String(id)].map((k) => globalThis.IDBKeyRange.bound([k, 0], [k, []], true, false));

/** The owing invoices of each of `ids` through the index; null without it. */
function readByIndex(ids) {
  return readTx(slimSalesStore(), (s, resolve, reject) => {
    if (!s.indexNames.contains(CUSTOMER_CREDIT)) {
      resolve(null);
      return;
    }
    const index = s.index(CUSTOMER_CREDIT);
    const out = new Map(ids.map((id) => [id, new Map()]));
    let left = 0;
    for (const id of ids) {
      for (const range of rangesOf(id)) {
        left += 1;
        const req = index.getAll(range);
        req.onsuccess = () => {
          for (const inv of req.result) if (owes(inv)) out.get(id).set(inv.id, inv);
          left -= 1;
          if (left === 0) resolve(out);
        };
        req.onerror = () => reject(req.error);
      }
    }
    if (left === 0) resolve(out);
  });
}

// Without the index: every owing invoice through the statistics keys.
async function readAllOwing(ids) {
  const out = new Map(ids.map((id) => [id, new Map()]));
  const store = slimSalesStore();
  const keys = await zavIndexKeys(store, STAT_KEYS, { eq: OWING_KEY });
  await zavGetEach(store, keys, (batch) => {
    for (const inv of batch) if (inv) out.get(customerOf(inv))?.set(inv.id, inv);
  });
  return out;
}

/** Customer key -> that customer's owing invoices (slim), kept ones first. */
export async function zavOwingOf(customerIds) {
  const generation = zavCacheGeneration(OWING);
  const kept = zavCacheGet(OWING) ?? new Map();
  const missing = customerIds.filter((id) => !kept.has(id));
  let read = new Map();
  if (missing.length) {
    const indexed = isFallbackMode() || !state.db ? null : await readByIndex(missing);
    read = indexed ?? (await readAllOwing(missing));
  }
  // Stored only when no commit came meanwhile: a patched slot holds the truth.
  if (read.size) zavCachePut(OWING, new Map([...kept, ...read]), generation);
  return new Map(customerIds.map((id) => [id, [...(kept.get(id) ?? read.get(id) ?? new Map()).values()]]));
}

// The customers' records, all asked for at once.
async function customersOf(ids) {
  if (isFallbackMode() || !state.db) {
    const all = await dbTx('customers', 'readonly', (s) => s.getAll());
    return new Map(all.filter((c) => ids.includes(c?.id)).map((c) => [c.id, c]));
  }
  return readTx('customers', (s, resolve, reject) => {
    const out = new Map();
    let left = ids.length;
    for (const id of ids) {
      const req = s.get(id);
      req.onsuccess = () => {
        if (req.result) out.set(id, req.result);
        left -= 1;
        if (left === 0) resolve(out);
      };
      req.onerror = () => reject(req.error);
    }
  });
}

/**
 * Invoice key → its account cover (`accountCover`) for every owing invoice
 * of the customers `customerIds`; empty when it cannot be read.
 */
export async function zavCustomersCover(customerIds) {
  const out = new Map();
  if (!customerIds.length) return out;
  try {
    const [owing, customers] = await Promise.all([zavOwingOf(customerIds), customersOf(customerIds)]);
    for (const id of customerIds) {
      const customer = customers.get(id);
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
