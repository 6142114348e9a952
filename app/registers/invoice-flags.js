// What the register derives from a stored invoice: its credit flags, its tax
// badge, which row actions it offers, and its credit notes. No DOM here.
import { state } from '../store/state.js';
import { isFallbackMode } from '../store/db.js';
import { getCachedCreditNotes } from '../store/db-read.js';
import { round2, safeFloat } from '../lib/numbers.js';

const sidePaymentCount = (sale) => (Array.isArray(sale?.sidePayments) ? sale.sidePayments.length : 0);

/** A credit invoice that still owes. */
export function hasActiveCredit(sale) {
  return sale?.paymentMethod === 'Credit' && safeFloat(sale.creditAdded) > 0;
}

/** A credit invoice that ever owed: it stays locked after it is paid off. */
export function zavHadCredit(sale) {
  if (sale?.paymentMethod !== 'Credit') return false;
  return safeFloat(sale.creditAdded) > 0 || safeFloat(sale.originalCreditAdded) > 0 || sidePaymentCount(sale) > 0;
}

export const isReversed = (sale) => Boolean(sale?.isReversed) || sale?.status === 'Reversed';

/** The rate in percent: `taxRatePct` when stored, else `taxRate` × 100. */
function saleTaxPct(sale) {
  const pct = Number(sale?.taxRatePct);
  if (Number.isFinite(pct) && sale?.taxRatePct !== null && sale?.taxRatePct !== '') return pct;
  return safeFloat(sale?.taxRate) * 100;
}

/** The tax badge of a row: {label, title}. */
export function taxBadge(sale) {
  const pct = saleTaxPct(sale);
  const group = sale?.taxGroupName ? ` (${sale.taxGroupName})` : '';
  if (sale?.taxMode === 'inclusive' && pct > 0) return { label: 'Incl Tax', title: 'Including Tax' + group };
  if (sale?.taxMode === 'exclusive' && pct > 0) return { label: 'Excl Tax', title: 'Excluding Tax' + group };
  return { label: 'No Tax', title: 'No tax applied' + group };
}

/** The tax as the edit message states it: "No Tax" or "Including Tax 2.50% (group)". */
export function editTaxText(sale) {
  const rate = safeFloat(sale?.taxRate);
  if (sale?.taxMode === 'disabled' || rate <= 0) return 'No Tax';
  const kind = sale?.taxMode === 'exclusive' ? 'Excluding' : 'Including';
  const group = sale?.taxGroupName ? ` (${sale.taxGroupName})` : '';
  return `${kind} Tax ${(rate * 100).toFixed(2)}%${group}`;
}

/**
 * The row actions an invoice offers, in menu order.
 * @returns {string[]} of "edit", "print", "payments", "clear", "share", "creditNote", "reverse"
 */
export function rowActions(sale, isAdmin) {
  const reversed = isReversed(sale);
  const had = zavHadCredit(sale);
  const out = [];
  if (!reversed && !had && isAdmin) out.push('edit');
  out.push('print');
  if (sale?.paymentMethod === 'Credit' || sidePaymentCount(sale) > 0) out.push('payments');
  if (!reversed && (sale?.status || 'Paid') !== 'Paid') out.push('clear');
  out.push('share');
  if (!reversed) out.push('creditNote');
  if (!reversed && !had) out.push('reverse');
  return out;
}

const empty = () => ({ count: 0, sum: 0 });

// Key ranges of the notes of `ids`: one span when the numbers lie close together.
function noteRanges(ids) {
  const KeyRange = globalThis.IDBKeyRange;
  const numbers = ids.every((id) => typeof id === 'number' && Number.isFinite(id));
  const lo = numbers ? Math.min(...ids) : 0;
  const hi = numbers ? Math.max(...ids) : 0;
  if (numbers && hi - lo <= ids.length * 4) return [KeyRange.bound(lo, hi)];
  return [...new Set(ids)].map((id) => KeyRange.only(id));
}

/**
 * Credit notes per invoice key of the page: Map key -> {count, sum}. One
 * read transaction over the `originalInvoiceId` index; on any failure every
 * invoice shows none.
 */
export async function creditNoteStatus(ids) {
  const out = new Map(ids.map((id) => [id, empty()]));
  if (!ids.length) return out;
  try {
    if (isFallbackMode() || !state.db) {
      for (const cn of await getCachedCreditNotes()) {
        const hit = out.get(cn?.originalInvoiceId);
        if (hit) {
          hit.count += 1;
          hit.sum += safeFloat(cn.totalPayable);
        }
      }
    } else {
      await new Promise((resolve, reject) => {
        const tx = state.db.transaction('credit_notes', 'readonly');
        const index = tx.objectStore('credit_notes').index('originalInvoiceId');
        const add = (notes) => {
          for (const cn of notes) {
            const hit = out.get(cn?.originalInvoiceId);
            if (!hit) continue;
            hit.count += 1;
            hit.sum += safeFloat(cn.totalPayable);
          }
        };
        // One request for a page of neighbouring numbers, else one per invoice.
        for (const range of noteRanges(ids)) {
          const req = index.getAll(range);
          req.onsuccess = () => add(req.result);
        }
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error || new Error('Credit note read aborted'));
      });
    }
  } catch (err) {
    console.warn('Credit note counts not read:', err);
    return new Map(ids.map((id) => [id, empty()]));
  }
  for (const v of out.values()) v.sum = round2(v.sum);
  return out;
}
