// The POS screen's own state: the cart and the modes. The invoices register
// (drafts, editing) and the console set these by their window names.

import { byId } from '../shell/dom.js';

/**
 * @typedef {{product: object, ctn: number, pcs: number}} CartLine
 */
export const pos = {
  /** @type {CartLine[]} newest last; drawn newest first */
  cart: [],
  isCreditNoteMode: false,
  /** key of the invoice being edited, or null */
  activeEditingInvoiceId: null,
  /** deep copy of the invoice being edited */
  originalInvoice: null,
  /** key of the draft loaded into the cart */
  loadedDraftId: null,
  /** field values to put back on the next entry into the POS while editing */
  isEditingInvoice: false,
  editInvoiceData: null,
};

/** Ids of the POS controls. */
export const POS_IDS = Object.freeze({
  customerSearch: 'pos-customer-search',
  customer: 'pos-customer',
  customerList: 'pos-customer-list',
  prevCredit: 'pos-prev-credit',
  alerts: 'cust-pos-alerts',
  search: 'pos-search',
  searchValue: 'pos-search-value',
  searchList: 'pos-search-list',
  category: 'pos-category-filter',
  grid: 'pos-product-grid',
  cart: 'cart-items',
  payment: 'pos-payment-method',
  tenderedWrap: 'pos-tendered-wrap',
  tendered: 'pos-tendered-amount',
  tenderedMethod: 'pos-tendered-method',
  cashWrap: 'pos-cash-wrap',
  cashTendered: 'pos-cash-tendered',
  change: 'pos-change',
  saleType: 'pos-sale-type',
  supplyWrap: 'pos-supply-date-wrap',
  supplyDate: 'pos-supply-date',
  settlementWrap: 'cn-settlement-wrap',
  settlement: 'cn-settlement',
  cnHint: 'cn-credit-hint',
  cnBanner: 'cn-mode-banner',
  cnToggle: 'pos-cn-toggle',
  status: 'pos-mode-status',
  editBanner: 'editing-mode-banner',
  editId: 'editing-invoice-id',
  complete: 'btn-complete-sale',
  saveDraft: 'btn-save-draft',
  special: 'pos-special-discount',
});

/** Value of a POS control ("" when absent). */
export function posValue(key) {
  const node = byId(POS_IDS[key] || key);
  return node ? node.value : '';
}

/** True while an invoice is open for editing. */
export function posEditing() {
  return pos.activeEditingInvoiceId !== null && pos.activeEditingInvoiceId !== undefined;
}

/** The chosen customer's key, or null for walk-in. */
export function posCustomerId() {
  const raw = String(posValue('customer')).trim();
  if (!raw) return null;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

/** What the pricing engine and the totals panel read from the POS. */
export function zavPosState() {
  return {
    cart: pos.cart,
    customerId: posCustomerId(),
    paymentMethod: posValue('payment') || 'Cash',
    isCreditNoteMode: pos.isCreditNoteMode,
    editingInvoice: posEditing() ? pos.originalInvoice : null,
    specialDiscount: posValue('special'),
  };
}
