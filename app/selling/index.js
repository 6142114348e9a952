// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose, exposeFields } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { setPosStateSource } from '../store/pricing.js';
import { activeView } from '../shell/views.js';
import {
  calculateCartTotals,
  _doCartCalc,
  taxModeBadgeHtml,
  zavB2CUI,
  toggleB2CMode,
  zavB2CCustChanged,
} from './cart-totals.js';
import { saveCartToStorage, restoreCartFromStorage, clearCartStorage } from './pos-cart-store.js';
import { addToCart, updateCartQty, updateCartByAmount, removeFromCart, normalizeCart, renderCart } from './pos-cart.js';
import { normalizeCartItem, zavCartPromoText, zavFitQtyWithCtnOff } from './pos-cart-math.js';
import { completeSale } from './pos-complete-sale.js';
import { updatePosCustomerAlerts } from './pos-customer.js';
import {
  toggleCreditNoteMode,
  exitCreditNoteMode,
  updateCnCreditHint,
  showCashChange,
  toggleTenderedInput,
  handleSaleTypeChange,
  saveSaleTypePreference,
  loadSaleTypePreference,
} from './pos-modes.js';
import { filterPOSProducts, populateCategoryFilter, handleMergedSearchEnter, POS_GRID_LIMIT } from './pos-products.js';
import { renderPOS, resetPOSInvoice, confirmNewInvoice, zavPosCamera } from './pos-screen.js';
import { pos, zavPosState } from './pos-state.js';
import { zavBcAll, zavBcHas, zavFindProductByCode } from './product-code.js';
import { zavCommitSale, zavReverseSaleOnCustomer, zavAfterSaleCommit } from './sale-commit.js';
import { completeCreditNote } from './pos-complete-cn.js';
import { zavCommitCreditNote, zavNextCreditNoteNumber } from './credit-note-commit.js';

exposeFields(pos);
expose({
  zavCartPromoText,
  zavFitQtyWithCtnOff,
  POS_GRID_LIMIT,
  calculateCartTotals,
  _doCartCalc,
  taxModeBadgeHtml,
  zavB2CUI,
  toggleB2CMode,
  zavB2CCustChanged,
  saveCartToStorage,
  restoreCartFromStorage,
  clearCartStorage,
  addToCart,
  updateCartQty,
  updateCartByAmount,
  removeFromCart,
  normalizeCartItem,
  normalizeCart,
  renderCart,
  completeSale,
  updatePosCustomerAlerts,
  toggleCreditNoteMode,
  exitCreditNoteMode,
  updateCnCreditHint,
  toggleTenderedInput,
  handleSaleTypeChange,
  saveSaleTypePreference,
  loadSaleTypePreference,
  filterPOSProducts,
  populateCategoryFilter,
  handleMergedSearchEnter,
  renderPOS,
  resetPOSInvoice,
  confirmNewInvoice,
  zavPosCamera,
  zavBcAll,
  zavBcHas,
  zavFindProductByCode,
  zavCommitSale,
  zavReverseSaleOnCustomer,
  zavAfterSaleCommit,
  completeCreditNote,
  zavCommitCreditNote,
  zavNextCreditNoteNumber,
});

// The pricing engine reads the cart and the chosen customer from here.
setPosStateSource(zavPosState);
on(EVENTS.cartTotals, (total) => {
  updateCnCreditHint(total);
  showCashChange(total);
});
on(EVENTS.priceModeChanged, () => renderCart());
on(EVENTS.taxChanged, () => calculateCartTotals());
on(EVENTS.offersChanged, () => {
  if (activeView() === 'pos') renderCart();
});

// What other features use of the POS: the camera scanner, product codes, the category filter.
export { zavOpenScanner } from './camera-scanner.js';
export { zavBcAll, zavBcHas, populateCategoryFilter };
// The tax screen puts the module's switch on the page as the POS does.
export { zavApplyTaxSwitch } from './cart-totals.js';
// What the invoices register uses of the POS: its state, the cart and the
// customer controls it fills when it opens a draft or an invoice, and the
// customer side of a sale.
export { pos, normalizeCart, toggleTenderedInput, handleSaleTypeChange, zavReverseSaleOnCustomer, zavAfterSaleCommit };
export { POS_IDS } from './pos-state.js';
export { customerListText, zavPosSetCustomer } from './pos-customer.js';
// The credit note commit, for returns made from an invoice.
export { zavCommitCreditNote, zavNextCreditNoteNumber };
export { creditedPieces, ZavCreditNoteError } from './credit-note-commit.js';
// A self order becomes an invoice through the sale commit, planned as a sale is.
export { zavCommitSale, invoiceOfSelfOrder } from './sale-commit.js';
export { zavSaleStockDeltas, zavBuildSaleRecord } from './pos-sale-plan.js';
