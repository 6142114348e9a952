// Saving a sale: stock, batches, the invoice, the customer's balance and
// credit ledger, an edit's stock log entries and the draft removal, in one
// transaction. No DOM here: Node tests drive it against fake-indexeddb.

import { state } from '../store/state.js';
import { zavCommit, zavIdbReq } from '../store/db.js';
import { round2, roundQty, safeFloat, piecesPerCarton } from '../lib/numbers.js';
import { deductStockBatches, addStockBatch } from '../store/batches.js';
import { invoiceNumber, isSlimmed } from '../lib/records.js';
import { findProduct } from '../store/promotions.js';
import { laterBookDay } from '../store/day-sessions.js';

export const SALE_STORES = Object.freeze(['products', 'sales', 'customers', 'inventory_logs', 'drafts']);

/** A commit failure; `code` "STOCK" carries {name, available, required, piecesPerCarton} in `details`. */
class ZavSaleError extends Error {
  constructor(message, code, details) {
    super(message);
    this.name = 'ZavSaleError';
    this.code = code;
    this.details = details || null;
  }
}

const sumSidePayments = (invoice) =>
  (Array.isArray(invoice?.sidePayments) ? invoice.sidePayments : []).reduce(
    (s, p) => round2(s + safeFloat(p?.amount)),
    0,
  );

/**
 * Undoes an invoice's effects on a customer record, in memory: its
 * outstanding credit leaves the balance, its total leaves the trades, its
 * ledger entries go.
 */
export function zavReverseSaleOnCustomer(customer, oldInvoice) {
  if (!customer || !oldInvoice) return customer;
  if (oldInvoice.paymentMethod === 'Credit') {
    const owed = round2(safeFloat(oldInvoice.creditAdded) - sumSidePayments(oldInvoice));
    customer.balance = Math.max(0, round2(safeFloat(customer.balance) - owed));
  }
  customer.totalTrades = Math.max(0, round2(safeFloat(customer.totalTrades) - safeFloat(oldInvoice.totalPayable)));
  const ref = invoiceNumber(oldInvoice.id);
  if (Array.isArray(customer.creditLedger)) {
    customer.creditLedger = customer.creditLedger.filter((e) => !e || e.invoiceId !== ref);
  }
  return customer;
}

// The invoice being edited as it is stored now: an edit that was open while
// the invoice was archived, reversed, slimmed or saved by another edit must
// not write over it (its stock would be given back twice).
function checkEditedInvoice(stored, id, copy) {
  const no = invoiceNumber(id);
  if (!stored) {
    throw new ZavSaleError(
      `Invoice ${no} no longer exists (it may have been archived while it was being edited).`,
      'EDIT_GONE',
    );
  }
  if (stored.isReversed || stored.status === 'Reversed') {
    throw new ZavSaleError(`Invoice ${no} was reversed while it was being edited.`, 'EDIT_REVERSED');
  }
  if (isSlimmed(stored)) {
    throw new ZavSaleError(`Invoice ${no} was slimmed while it was being edited; its lines are gone.`, 'EDIT_SLIMMED');
  }
  if (copy && (copy.editedAt ?? null) !== (stored.editedAt ?? null)) {
    throw new ZavSaleError(
      `Invoice ${no} was changed by another edit meanwhile. Open it again to edit it.`,
      'EDIT_CHANGED',
    );
  }
  return stored;
}

// Starts every request at once and waits for all. When starting one throws,
// the ones already started fail with the aborted transaction: nobody waits
// for them any more, so their failure is dropped here.
function allRequests(starts) {
  const pending = [];
  try {
    for (const start of starts) pending.push(zavIdbReq(start()));
  } catch (err) {
    for (const p of pending) p.catch(() => {});
    throw err;
  }
  return Promise.all(pending);
}

// The stock change of each product read; the products to write back.
function applyStock(list, found, now) {
  const written = [];
  list.forEach(([, change], i) => {
    const product = found[i];
    if (!product) {
      if (change > 0) throw new ZavSaleError('A product in this sale no longer exists.', 'PRODUCT_GONE');
      return;
    }
    const available = roundQty(safeFloat(product.stock));
    const next = roundQty(available - change);
    if (next < -0.001) {
      throw new ZavSaleError(`Stock insufficient for ${product.name}`, 'STOCK', {
        name: product.name,
        available,
        required: change,
        piecesPerCarton: piecesPerCarton(product),
      });
    }
    if (change > 0) deductStockBatches(product, change);
    else if (change < 0) addStockBatch(product, -change, null, now);
    product.stock = Math.max(0, next);
    written.push(product);
  });
  return written;
}

const hasId = (id) => id !== null && id !== undefined && id !== '';

/** The invoice already made from self order `orderId`, read through `sales` of the commit, or null. */
export async function invoiceOfSelfOrder(sales, orderId) {
  const key = Number(orderId);
  if (sales.indexNames?.contains('selfOrderId')) return (await zavIdbReq(sales.index('selfOrderId').get(key))) || null;
  // Local storage mode keeps no indexes.
  const all = (await zavIdbReq(sales.getAll())) || [];
  return all.find((s) => s && Number(s.selfOrderId) === key) || null;
}

// The new customer's balance, trades and ledger entry for invoice `saleId`.
function chargeCustomer(cust, plan, credit, saleId, now) {
  if (plan.paymentMethod === 'Credit' && credit > 0 && safeFloat(cust.balance) <= 0.009) {
    cust.creditLedger = [];
    delete cust.overdueSticky;
  }
  if (plan.paymentMethod === 'Credit') cust.balance = round2(safeFloat(cust.balance) + credit);
  cust.totalTrades = round2(safeFloat(cust.totalTrades) + safeFloat(plan.totalPayable));
  if (credit > 0) {
    if (!Array.isArray(cust.creditLedger)) cust.creditLedger = [];
    cust.creditLedger.push({
      date: now.toISOString(),
      invoiceId: invoiceNumber(saleId),
      totalPayable: round2(plan.totalPayable),
      paid: round2(plan.tenderedAmount),
      left: credit,
    });
  }
}

/**
 * Commits a sale plan: {saleRecord, editingId, originalInvoice, stockDeltas,
 * editLogs, draftId, paymentMethod, creditAdded, tenderedAmount,
 * totalPayable, selfOrderId}. Resolves with {saleId, saleRecord, prods, cust,
 * oldCust} once committed; rejects (having written nothing) on any failure.
 * A plan for a self order whose invoice exists already writes nothing and
 * resolves with that invoice and `existing` true.
 * Requests of one commit run in order anyway, so the reads are started
 * together and awaited once, then the writes likewise.
 */
export function zavCommitSale(plan, { now = new Date() } = {}) {
  return zavCommit(
    SALE_STORES,
    async (tx) => {
      const products = tx.objectStore('products');
      const sales = tx.objectStore('sales');
      const customers = tx.objectStore('customers');
      if (hasId(plan.selfOrderId)) {
        const made = await invoiceOfSelfOrder(sales, plan.selfOrderId);
        if (made) return { saleId: made.id, saleRecord: made, prods: [], cust: null, oldCust: null, existing: true };
      }
      const editing = hasId(plan.editingId);
      const record = { ...plan.saleRecord };
      const newId = hasId(record.customerId) ? record.customerId : null;
      const list = (plan.stockDeltas || []).map(([id, change]) => [id, roundQty(change)]);

      const reads = list.map(
        ([id]) =>
          () =>
            products.get(id),
      );
      if (newId !== null) reads.push(() => customers.get(newId));
      if (editing) reads.push(() => sales.get(plan.editingId));
      const got = await allRequests(reads);
      const original = editing ? checkEditedInvoice(got.pop(), plan.editingId, plan.originalInvoice) : null;
      const cust = newId !== null ? got.pop() || null : null;

      const oldId = editing && hasId(original.customerId) ? original.customerId : null;
      let oldCust = null;
      if (oldId !== null) {
        oldCust = cust && Number(oldId) === Number(newId) ? cust : (await zavIdbReq(customers.get(oldId))) || null;
      }
      if (oldCust) zavReverseSaleOnCustomer(oldCust, original);

      const prods = applyStock(list, got, now);
      const credit = round2(plan.creditAdded);
      if (newId !== null && !cust && plan.paymentMethod === 'Credit' && credit > 0) {
        throw new ZavSaleError('The customer of this credit sale no longer exists.', 'CUSTOMER_GONE');
      }

      if (editing) {
        record.id = original.id;
        // Payments taken against the invoice while it was open stay with it.
        record.sidePayments = Array.isArray(original.sidePayments) ? original.sidePayments : [];
        if (original.bookDay) record.bookDay = original.bookDay;
      } else {
        delete record.id;
        // Made after its day was closed on this till: it counts on the next day.
        const later = laterBookDay(record.branch, new Date(record.date));
        if (later) record.bookDay = later;
      }
      const otherOld = oldCust && oldCust !== cust ? oldCust : null;
      const logs = tx.objectStore('inventory_logs');
      const writes = prods.map((p) => () => products.put(p));
      if (otherOld) writes.push(() => customers.put(otherOld));
      for (const entry of plan.editLogs || []) writes.push(() => logs.add({ ...entry }));
      if (hasId(plan.draftId)) writes.push(() => tx.objectStore('drafts').delete(plan.draftId));
      // The customer's ledger names the invoice, whose new key comes with its add.
      const saved = zavIdbReq(editing ? sales.put(record) : sales.add(record)).then((key) => {
        record.id = key;
        if (!cust) return key;
        chargeCustomer(cust, plan, credit, key, now);
        return zavIdbReq(customers.put(cust)).then(() => key);
      });
      saved.catch(() => {});
      await Promise.all([allRequests(writes), saved]);

      return { saleId: record.id, saleRecord: record, prods, cust, oldCust: otherOld };
    },
    { label: 'Sale' },
  );
}

/** Brings the shared lists up to date after a commit; never throws. */
export function zavAfterSaleCommit(result) {
  try {
    for (const fresh of result?.prods || []) {
      const p = findProduct(fresh.id, state.productsList);
      if (p) {
        p.stock = fresh.stock;
        p.batches = fresh.batches;
      }
    }
    // The customer list shows balances in the POS search; keep it current too.
    for (const c of [result?.cust, result?.oldCust]) {
      if (!c) continue;
      const i = (state.customersList || []).findIndex((x) => x && Number(x.id) === Number(c.id));
      if (i >= 0) state.customersList[i] = c;
    }
  } catch (err) {
    console.error('After-sale refresh failed:', err);
  }
}
