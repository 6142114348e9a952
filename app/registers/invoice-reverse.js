// Reversing an invoice: its stock goes back (with a stock log entry per
// product), its customer's balance, trades and ledger are undone and the
// invoice is marked reversed, all in one transaction. Every record is
// re-read inside it, so a second reversal or a credit note made meanwhile
// is refused. No DOM here.
import { zavCommit, zavIdbReq } from '../store/db.js';
import { addStockBatch } from '../store/batches.js';
import { getSaleFreePieces } from '../store/promotions.js';
import { roundQty, safeFloat } from '../lib/numbers.js';
import { invoiceNumber, isSlimmed, linePieces, normalizeRecord } from '../lib/records.js';
import { zavReverseSaleOnCustomer } from '../selling/index.js';
import { zavHadCredit, isReversed } from './invoice-flags.js';
import { ZavRegisterError } from './register-error.js';
import { laterBookDay } from '../store/day-sessions.js';

export const REVERSE_STORES = Object.freeze(['sales', 'products', 'customers', 'inventory_logs', 'credit_notes']);

/** How many credit notes name invoice `id`, read through `credit_notes` of `tx`. */
function countCreditNotesIn(tx, id) {
  return zavIdbReq(tx.objectStore('credit_notes').index('originalInvoiceId').count(id));
}

/** Why invoice `sale` (key `id`) cannot be reversed, or null. */
function reverseRefusal(sale, id, creditNotes) {
  const no = invoiceNumber(id);
  if (!sale || isReversed(sale)) return new ZavRegisterError('Invoice not found or already reversed.', 'REVERSED');
  if (isSlimmed(sale)) return new ZavRegisterError('slimmed', 'SLIMMED');
  if (zavHadCredit(sale)) {
    return new ZavRegisterError(
      `Cannot reverse invoice ${no}.\nIt was sold on credit, so it stays locked even after full payment.`,
      'HAD_CREDIT',
    );
  }
  if (creditNotes > 0) {
    return new ZavRegisterError(
      `Cannot reverse invoice ${no}.\n${creditNotes} credit note(s) already exist for this invoice, so part of its stock has already been returned.\nDelete the credit note(s) first, then reverse the invoice.`,
      'CREDIT_NOTES',
    );
  }
  return null;
}

/**
 * Pieces to put back per product key: each line by its own pack size as
 * sold (the product's may have changed since), plus the free pieces given.
 * @returns {Map<number, number>}
 */
function piecesToRestore(sale, options) {
  const back = new Map();
  const add = (id, qty) => {
    if (id === null || id === undefined || !(qty > 0)) return;
    const key = Number(id);
    back.set(key, roundQty((back.get(key) || 0) + qty));
  };
  for (const line of sale.items || []) add(line?.product?.id, linePieces(line));
  for (const free of getSaleFreePieces(sale, options)) add(free?.productId, roundQty(safeFloat(free?.qty)));
  return back;
}

/**
 * Reverses invoice `id`. Resolves with {sale, products, customer} once
 * committed; rejects with a ZavRegisterError for a refusal, or with the
 * failure, having written nothing.
 */
export function zavReverseInvoiceCommit(id, { now = new Date(), user, branch, promos, products: list } = {}) {
  return zavCommit(
    REVERSE_STORES,
    async (tx) => {
      const sales = tx.objectStore('sales');
      const sale = await zavIdbReq(sales.get(id));
      const refusal = reverseRefusal(sale, id, sale && !isReversed(sale) ? await countCreditNotesIn(tx, id) : 0);
      if (refusal) throw refusal;

      const products = tx.objectStore('products');
      const logs = tx.objectStore('inventory_logs');
      const written = [];
      const stamp = now.toISOString();
      for (const [productId, qty] of piecesToRestore(sale, { promos, products: list })) {
        const product = await zavIdbReq(products.get(productId));
        if (!product) continue; // deleted since the sale: nothing to put back
        product.stock = roundQty(safeFloat(product.stock) + qty);
        addStockBatch(product, qty, null, now);
        await zavIdbReq(products.put(product));
        await zavIdbReq(
          logs.add(
            normalizeRecord('logEntry', {
              date: stamp,
              type: 'ADJUST_EDIT',
              product: product.name,
              qtyChange: qty,
              supplier: 'N/A',
              branch: branch || sale.branch,
              user,
              cost: 0,
              note: `Stock restored by reversing Invoice ${invoiceNumber(id)}`,
            }),
          ),
        );
        written.push(product);
      }

      let customer = null;
      if (sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== '') {
        const customers = tx.objectStore('customers');
        customer = (await zavIdbReq(customers.get(sale.customerId))) || null;
        if (customer) {
          zavReverseSaleOnCustomer(customer, sale);
          await zavIdbReq(customers.put(customer));
        }
      }

      sale.isReversed = true;
      sale.status = 'Reversed';
      // When and by whom: a reversal on a later day is counted on that day.
      sale.reversedAt = stamp;
      sale.reversedBy = user || '';
      // Made after its day was closed on this till: it counts on the next day.
      const later = laterBookDay(sale.branch, now);
      if (later) sale.reversedBookDay = later;
      await zavIdbReq(sales.put(sale));
      return { sale, products: written, customer };
    },
    { label: 'Reverse' },
  );
}
