// The recycle bin's data side: which kinds it holds, putting an entry back
// into its store under its own key, and erasing entries for good. A record
// goes back only when its key is free: an invoice's number is its key and
// customers and notes are referred to by theirs, so neither overwriting a
// live record nor a new key would be right.
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { nameText } from '../../lib/text.js';

/** Kind -> its tab label and the store its records go back to, in tab order. */
export const TRASH_KINDS = Object.freeze({
  invoices: { label: 'Deleted Invoices', store: 'sales', what: 'Invoice' },
  'credit-notes': { label: 'Deleted Credit Notes', store: 'credit_notes', what: 'Credit note' },
  'stock-logs': { label: 'Deleted Stock Logs', store: 'inventory_logs', what: 'Stock log entry' },
  customers: { label: 'Deleted Customers', store: 'customers', what: 'Customer' },
  products: { label: 'Deleted Products', store: 'products', what: 'Product' },
  suppliers: { label: 'Deleted Suppliers', store: 'suppliers', what: 'Supplier' },
});

export const TRASH_TABS = Object.freeze(Object.keys(TRASH_KINDS));

/** Entries of one kind, newest deletion first. */
export function entriesOfKind(entries, kind) {
  return (entries || [])
    .filter((e) => e && e.type === kind)
    .sort((a, b) => String(b.deletedAt || '').localeCompare(String(a.deletedAt || '')) || b.id - a.id);
}

/** How a record is named in messages: `Product "Tea" (#5)`. */
export function recordLabel(kind, record) {
  const what = TRASH_KINDS[kind]?.what || 'Record';
  const name = record?.name ? ` "${nameText(record.name)}"` : '';
  return `${what}${name} (#${record?.id})`;
}

const validKey = (key) => Number.isInteger(key) && key > 0;

/** Product keys an invoice names: its lines and its free pieces. */
function invoiceProductKeys(invoice) {
  const keys = new Set();
  for (const line of Array.isArray(invoice?.items) ? invoice.items : []) {
    const id = Number(line?.product?.id);
    if (validKey(id)) keys.add(id);
  }
  for (const free of Array.isArray(invoice?.freePiecesApplied) ? invoice.freePiecesApplied : []) {
    const id = Number(free?.productId);
    if (validKey(id)) keys.add(id);
  }
  return [...keys];
}

/**
 * Inside `tx` (holding trash, customers and products): brings back from the
 * bin the invoice's customer and products that are missing from their
 * stores. Records that exist are left alone. Returns how many came back.
 */
export async function restoreInvoiceRelationsIn(tx, invoice) {
  const wanted = [];
  const customer = Number(invoice?.customerId);
  if (validKey(customer)) wanted.push(['customers', customer]);
  for (const id of invoiceProductKeys(invoice)) wanted.push(['products', id]);
  if (!wanted.length) return 0;
  const trash = tx.objectStore('trash');
  const entries = await zavIdbReq(trash.getAll());
  let restored = 0;
  for (const [kind, key] of wanted) {
    const store = tx.objectStore(kind);
    if ((await zavIdbReq(store.get(key))) !== undefined) continue;
    const entry = entries.find((e) => e && e.type === kind && Number(e.data?.id) === key);
    if (!entry) continue;
    await zavIdbReq(store.add(entry.data));
    await zavIdbReq(trash.delete(entry.id));
    restored += 1;
  }
  return restored;
}

/** The same in a transaction of its own. */
export const ensureInvoiceRelationsRestored = (invoice) =>
  zavCommit(['trash', 'customers', 'products'], (tx) => restoreInvoiceRelationsIn(tx, invoice), {
    label: 'Invoice relations restore',
  });

/**
 * Puts one entry back under its own key, in one transaction with its
 * invoice's relations. Resolves with {done, kind, record} when it went back,
 * {taken, kind, record, holder} when a live record holds the key (the entry
 * stays), or {none} when there is nothing to put back.
 */
export function recoverEntry(id) {
  const stores = ['trash', ...new Set(Object.values(TRASH_KINDS).map((k) => k.store))];
  return zavCommit(
    stores,
    async (tx) => {
      const trash = tx.objectStore('trash');
      const entry = await zavIdbReq(trash.get(Number(id)));
      const kind = entry?.type;
      const target = TRASH_KINDS[kind]?.store;
      const record = entry?.data;
      if (!target || !record || typeof record !== 'object' || !validKey(record.id)) return { none: true };
      const store = tx.objectStore(target);
      const holder = await zavIdbReq(store.get(record.id));
      if (holder !== undefined) return { taken: true, kind, record, holder };
      if (kind === 'invoices') await restoreInvoiceRelationsIn(tx, record);
      await zavIdbReq(store.add(record));
      await zavIdbReq(trash.delete(entry.id));
      return { done: true, kind, record };
    },
    { label: 'Recycle bin restore' },
  );
}

/** The message for an entry left in the bin because its key is in use. */
export function keyTakenText(kind, record, holder) {
  return (
    `${recordLabel(kind, record)} was not put back: its number is now used by ` +
    `${recordLabel(kind, holder)}. It stays in the Trash Bin.`
  );
}

/** Erases the given entries in one transaction: all of them or none. */
export function eraseEntries(ids) {
  return zavCommit(
    ['trash'],
    async (tx) => {
      const trash = tx.objectStore('trash');
      for (const id of ids) trash.delete(Number(id));
      return ids.length;
    },
    { label: 'Recycle bin erase' },
  );
}
