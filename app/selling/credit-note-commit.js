// Saving a credit note: stock back in, a batch per product, the stock log
// entries, the customer's balance reduction and the credit note record, in
// one transaction. No DOM here: Node tests drive it against fake-indexeddb.

import { state } from '../store/state.js';
import { zavCommit, zavIdbReq, isFallbackMode, dbTx } from '../store/db.js';
import { addStockBatch } from '../store/batches.js';
import { findProduct } from '../store/promotions.js';
import { laterBookDay } from '../store/day-sessions.js';
import { round2, roundQty, safeFloat, piecesPerCarton, formatMoney } from '../lib/numbers.js';
import { creditNoteNumber, invoiceNumber, linePieces } from '../lib/records.js';
import { refundLeft, refundRefusal } from '../lib/invoice-money.js';

const CN_STORES = Object.freeze(['products', 'customers', 'inventory_logs', 'credit_notes']);

/** A refused credit note commit; `code` says which check refused it. */
export class ZavCreditNoteError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'ZavCreditNoteError';
    this.code = code;
  }
}

const money = (v) => formatMoney(v, state.currencySymbol).trim();

/** Pieces of one plan line: `qty`, or cartons × pieces per carton + pieces, rounded. */
function planLinePieces(line, product) {
  if (line.qty !== undefined && line.qty !== null) return roundQty(safeFloat(line.qty));
  return roundQty(safeFloat(line.ctn) * piecesPerCarton(product) + safeFloat(line.pcs));
}

/** Pieces already credited per product key over a list of credit notes. */
export function creditedPieces(notes) {
  const out = new Map();
  for (const note of notes || []) {
    for (const line of note?.items || []) {
      const id = line?.product?.id;
      if (id === null || id === undefined) continue;
      out.set(Number(id), roundQty((out.get(Number(id)) || 0) + linePieces(line)));
    }
  }
  return out;
}

// The caps per invoice line and on the refund, checked against the notes
// stored now: a second page that opened the same invoice earlier sees the
// first page's note here. Gives the invoice as it is stored.
async function checkInvoiceCap(tx, cap) {
  const store = tx.objectStore('credit_notes');
  const earlier = store.index
    ? await zavIdbReq(store.index('originalInvoiceId').getAll(cap.invoiceId))
    : ((await store.getAll()) || []).filter((n) => Number(n?.originalInvoiceId) === Number(cap.invoiceId));
  const done = creditedPieces(earlier);
  for (const [id, want] of Object.entries(cap.returning || {})) {
    const sold = safeFloat(cap.sold?.[id]);
    const left = roundQty(sold - (done.get(Number(id)) || 0));
    if (safeFloat(want) > left + 0.001) {
      const name = cap.names?.[id] || `#${id}`;
      throw new ZavCreditNoteError(
        `Only ${Math.max(0, left)} PCS of ${name} remain to be credited on invoice ${invoiceNumber(cap.invoiceId)} ` +
          '(another credit note was saved meanwhile). Open the return again.',
        'CAP',
      );
    }
  }
  const invoice = await zavIdbReq(tx.objectStore('sales').get(Number(cap.invoiceId)));
  if (invoice && safeFloat(cap.refund) > 0) {
    const refused = refundRefusal(
      cap.refund,
      refundLeft(invoice, earlier),
      state.currencySymbol,
      invoiceNumber(invoice.id),
    );
    if (refused) throw new ZavCreditNoteError(refused, 'REFUND');
  }
  return invoice || null;
}

// A credit reduction pays off the returned invoice's own debt: its day keeps
// the credit it gave, so the credit given at sale time is kept first.
async function settleOwnInvoice(tx, invoice, amount) {
  if (!invoice || invoice.paymentMethod !== 'Credit' || !(amount > 0)) return;
  const owed = round2(safeFloat(invoice.creditAdded));
  if (!(owed > 0)) return;
  if (invoice.originalCreditAdded === undefined || invoice.originalCreditAdded === null) {
    const later = (invoice.sidePayments || []).reduce((t, p) => t + safeFloat(p?.amount), 0);
    invoice.originalCreditAdded = round2(owed + later);
  }
  let left = Math.max(0, round2(owed - amount));
  if (left < 0.01) left = 0;
  invoice.creditAdded = left;
  invoice.status = left === 0 ? 'Paid' : 'Unpaid / Partial';
  await zavIdbReq(tx.objectStore('sales').put(invoice));
}

function logEntry(product, qty, plan, who, now) {
  return {
    date: now.toISOString(),
    type: 'CN_RETURN',
    product: product.name,
    productId: product.id,
    qtyChange: qty,
    supplier: 'Credit Note',
    cost: round2(qty * safeFloat(product.costPrice)),
    expiry: null,
    note: plan.logNote || '',
    branch: who.branch,
    user: who.user,
  };
}

function reduceBalance(cust, amount) {
  const balance = round2(safeFloat(cust.balance));
  if (amount - balance > 0.009) {
    throw new ZavCreditNoteError(
      `Credit settlement (${money(amount)}) is higher than the customer's outstanding credit (${money(balance)}).`,
      'CREDIT',
    );
  }
  cust.balance = Math.max(0, round2(balance - amount));
  if (cust.balance <= 0.009) {
    cust.creditLedger = [];
    delete cust.overdueSticky;
  }
}

/**
 * Commits a credit note. `plan`: {stockAdds: [{productId, qty | ctn, pcs,
 * log}], logNote, customerId, creditReduce, invoiceCap?}; `invoiceCap`
 * ({invoiceId, sold, returning, names}: pieces per product key; `refund`:
 * cash + digital) makes the commit refuse a return beyond what the invoice
 * has left or a refund beyond what was paid on it, and a credit reduction
 * lowers that invoice's own credit. Resolves with the
 * new key once committed; rejects with nothing written.
 * `who` = {branch, user}.
 */
export async function zavCommitCreditNote(plan, record, { now = new Date(), who } = {}) {
  const by = who || { branch: state.currentBranch, user: record?.user || '' };
  const written = [];
  const stores = plan.invoiceCap ? [...CN_STORES, 'sales'] : CN_STORES;
  const key = await zavCommit(
    stores,
    async (tx) => {
      const products = tx.objectStore('products');
      const logs = tx.objectStore('inventory_logs');
      const invoice = plan.invoiceCap ? await checkInvoiceCap(tx, plan.invoiceCap) : null;
      for (const line of plan.stockAdds || []) {
        const product = await zavIdbReq(products.get(Number(line.productId)));
        if (!product) continue;
        const qty = planLinePieces(line, product);
        if (qty <= 0) continue;
        product.stock = roundQty(safeFloat(product.stock) + qty);
        addStockBatch(product, qty, null, now);
        await zavIdbReq(products.put(product));
        written.push(product);
        if (line.log) await zavIdbReq(logs.add(logEntry(product, qty, plan, by, now)));
      }
      const amount = round2(safeFloat(plan.creditReduce));
      const custId = plan.customerId;
      if (custId !== null && custId !== undefined && custId !== '' && amount > 0) {
        const customers = tx.objectStore('customers');
        const cust = await zavIdbReq(customers.get(Number(custId)));
        if (cust) {
          reduceBalance(cust, amount);
          await zavIdbReq(customers.put(cust));
          written.push({ customer: cust });
          await settleOwnInvoice(tx, invoice, amount);
        }
      }
      const rec = { ...record };
      delete rec.id;
      // Made after its day was closed on this till: it counts on the next day.
      const later = laterBookDay(rec.branch, now);
      if (later) rec.bookDay = later;
      return zavIdbReq(tx.objectStore('credit_notes').add(rec));
    },
    { label: 'Credit note' },
  );
  afterCommit(written);
  return key;
}

function afterCommit(written) {
  try {
    for (const item of written) {
      if (item.customer) {
        const list = state.customersList || [];
        const i = list.findIndex((c) => c && Number(c.id) === Number(item.customer.id));
        if (i >= 0) list[i] = item.customer;
        continue;
      }
      const p = findProduct(item.id, state.productsList);
      if (p) {
        p.stock = item.stock;
        p.batches = item.batches;
      }
    }
  } catch (err) {
    console.error('After credit note refresh failed:', err);
  }
}

// The key the store's generator hands out next: an add that is aborted.
async function probeNextKey() {
  try {
    return await new Promise((resolve) => {
      const tx = state.db.transaction('credit_notes', 'readwrite');
      let got = 0;
      const req = tx.objectStore('credit_notes').add({ probe: true });
      req.onsuccess = () => {
        got = Number(req.result) || 0;
        try {
          tx.abort();
        } catch {
          resolve(got);
        }
      };
      req.onerror = (e) => {
        e.preventDefault?.();
        resolve(0);
      };
      tx.onabort = () => resolve(got);
      tx.oncomplete = () => resolve(got);
    });
  } catch {
    return 0;
  }
}

async function highestKey() {
  return dbTx('credit_notes', 'readonly', (s) => {
    const req = s.openCursor(null, 'prev');
    return new Promise((resolve, reject) => {
      req.onsuccess = () => resolve(req.result ? Number(req.result.key) : 0);
      req.onerror = () => reject(req.error);
    });
  });
}

/** The number the next credit note will get: "CN-" + 6 digits. */
export async function zavNextCreditNoteNumber() {
  if (!isFallbackMode() && state.db) {
    try {
      const top = await highestKey();
      const probed = await probeNextKey();
      return creditNoteNumber(Math.max(top + 1, probed));
    } catch (err) {
      console.warn('Next credit note number from the cache:', err);
    }
  }
  let all = [];
  try {
    all = await dbTx('credit_notes', 'readonly', (s) => s.getAll());
  } catch {
    all = [];
  }
  const top = all.reduce((m, r) => (Number(r?.id) > m ? Number(r.id) : m), 0);
  return creditNoteNumber(top + 1);
}
