// The POS view: entering it, the reset to an empty invoice, "New Invoice",
// "Save Draft" and camera scanning into the cart.

import { state } from '../store/state.js';
import { dbTx } from '../store/db.js';
import { round2, formatCtnPcs, piecesPerCarton } from '../lib/numbers.js';
import { calculateCartTotals, toggleB2CMode } from './cart-totals.js';
import { refreshAllData } from '../backoffice/settings/index.js';
import { zavLineFinalAmount, zavB2CActive, priceMode } from '../store/pricing.js';
import { normalizeRecord, linePieces, invoiceNumber } from '../lib/records.js';
import { findProduct } from '../store/promotions.js';
import { playSound } from '../shell/sound.js';
import { say, byId } from '../shell/dom.js';
import { showRedWarning } from '../shell/confirm.js';
import { addSignOutCheck } from '../auth/sign-out-checks.js';
import { pos, POS_IDS, posCustomerId, posValue, posEditing } from './pos-state.js';
import { clearCartStorage, restoreCartFromStorage } from './pos-cart-store.js';
import { renderCart, addToCart, normalizeCart } from './pos-cart.js';
import { setupProductSearch, populateCategoryFilter, drawGridNow, primeProductSearch } from './pos-products.js';
import { setupCustomerSearch, zavPosSetCustomer, updatePosCustomerAlerts } from './pos-customer.js';
import {
  toggleCreditNoteMode,
  exitCreditNoteMode,
  handleSaleTypeChange,
  saveSaleTypePreference,
  loadSaleTypePreference,
  showPosMode,
  toggleTenderedInput,
} from './pos-modes.js';
import { zavFindProductByCode } from './product-code.js';
import { zavOpenScanner } from './camera-scanner.js';
import { focusPosSearchSoon } from './pos-keys.js';

const setValue = (id, v) => {
  const el = byId(id);
  if (el) el.value = v;
};

function bindControls() {
  const view = byId('view-pos');
  if (!view || view.dataset.bound) return;
  view.dataset.bound = '1';
  setupCustomerSearch();
  setupProductSearch();
  byId(POS_IDS.saleType)?.addEventListener('change', () => {
    handleSaleTypeChange();
    saveSaleTypePreference();
  });
  byId(POS_IDS.supplyDate)?.addEventListener('change', saveSaleTypePreference);
  byId(POS_IDS.settlement)?.addEventListener('change', () => calculateCartTotals());
  view.addEventListener('click', (e) => {
    const t = e.target;
    if (t.closest('#btn-new-invoice, [data-pos="new-invoice"]')) {
      e.preventDefault();
      confirmNewInvoice();
    } else if (t.closest('#' + POS_IDS.cnToggle)) toggleCreditNoteMode();
    else if (t.closest('[data-pos="exit-cn"]')) {
      e.preventDefault();
      exitCreditNoteMode();
    } else if (t.closest('#pos-camera-btn')) zavPosCamera();
    else if (t.closest('#pos-b2c-toggle')) toggleB2CMode();
  });
}

function showEditingBanner() {
  const banner = byId(POS_IDS.editBanner);
  if (banner) banner.hidden = !posEditing();
  const id = byId(POS_IDS.editId);
  if (id) id.textContent = posEditing() ? invoiceNumber(pos.activeEditingInvoiceId) : '';
}

// Puts an edited invoice's fields back (the register sets editInvoiceData).
function restoreEdit(data) {
  zavPosSetCustomer(data.customerId ?? null);
  setValue(POS_IDS.payment, data.paymentMethod || 'Cash');
  setValue(POS_IDS.saleType, data.saleType === 'Supply' ? 'Supply' : 'Sale at Store');
  handleSaleTypeChange();
  toggleTenderedInput();
  if (data.paymentMethod === 'Credit') {
    setValue(POS_IDS.tendered, data.tenderedAmount ?? '');
    setValue(POS_IDS.tenderedMethod, data.tenderedMethod === 'Digital' ? 'Digital' : 'Cash');
  }
}

function clearFields() {
  zavPosSetCustomer(null, '');
  setValue(POS_IDS.payment, 'Cash');
  setValue(POS_IDS.tendered, '');
  setValue(POS_IDS.tenderedMethod, 'Cash');
  setValue(POS_IDS.cashTendered, '');
  toggleTenderedInput();
  loadSaleTypePreference();
}

let entering = Promise.resolve();

/**
 * Entry into the POS view. Entries run one after the other, so a slow
 * earlier refresh never lands after a later one.
 */
export function renderPOS() {
  const run = entering.then(enterPos, enterPos);
  entering = run.catch(() => {});
  return run;
}

async function enterPos() {
  bindControls();
  try {
    await refreshAllData();
  } catch (err) {
    console.error('POS data refresh failed:', err);
  }
  populateCategoryFilter();
  if (pos.isEditingInvoice && pos.editInvoiceData) {
    restoreEdit(pos.editInvoiceData);
    pos.isEditingInvoice = false;
    pos.editInvoiceData = null;
  } else if (!posEditing() && (pos.loadedDraftId === null || pos.loadedDraftId === undefined)) {
    // A draft just loaded keeps the customer and payment the register set.
    clearFields();
  } else {
    zavPosSetCustomer(posCustomerId(), posValue('customerSearch'));
  }
  drawGridNow();
  if (!pos.cart.length) restoreCartFromStorage();
  relinkCart();
  showPosMode();
  showEditingBanner();
  renderCart();
  setTimeout(primeProductSearch, 0); // after the view has been drawn
}

// Cart lines hold the current product records (stock changes after a sale).
function relinkCart() {
  for (const line of pos.cart) {
    const fresh = line?.product && findProduct(line.product.id, state.productsList);
    if (fresh) line.product = fresh;
  }
}

/** Back to an empty invoice. */
export function resetPOSInvoice() {
  priceMode.isB2CMode = false;
  pos.cart = [];
  pos.activeEditingInvoiceId = null;
  pos.originalInvoice = null;
  pos.loadedDraftId = null;
  pos.isEditingInvoice = false;
  pos.editInvoiceData = null;
  pos.isCreditNoteMode = false;
  zavPosSetCustomer(null, '');
  setValue(POS_IDS.payment, 'Cash');
  setValue(POS_IDS.search, '');
  setValue(POS_IDS.special, '');
  setValue(POS_IDS.tendered, '');
  setValue(POS_IDS.tenderedMethod, 'Cash');
  updatePosCustomerAlerts();
  showPosMode();
  showEditingBanner();
  renderCart();
  drawGridNow();
  clearCartStorage(); // drawing saved the empty cart; a reset leaves no key
  focusPosSearchSoon(); // the next customer's first scan
}

// The next user must not find this user's cart: a sign-out asks, then clears it.
addSignOutCheck(() =>
  pos.cart.length
    ? { note: `The cart has ${pos.cart.length} item(s). Signing out clears it.`, beforeSignOut: resetPOSInvoice }
    : null,
);

/** "New Invoice": asks before throwing work away. */
export async function confirmNewInvoice() {
  let question = null;
  if (posEditing()) question = '⚠️ EXIT EDITING MODE?\nStarting a new invoice will discard changes.\nContinue?';
  else if (pos.isCreditNoteMode && pos.cart.length)
    question = '⚠️ EXIT CREDIT NOTE MODE?\nDiscard current credit note cart?\nContinue?';
  else if (pos.cart.length) question = `⚠️ CLEAR CART\nCart has ${pos.cart.length} item(s).\nClear the cart?`;
  if (question && !(await showRedWarning(question))) return false;
  resetPOSInvoice();
  playSound('success');
  return true;
}

/** "Save Draft": parks the cart as a pending draft. */
export async function saveDraft() {
  if (!pos.cart.length) {
    say('Cart is empty!');
    return null;
  }
  if (pos.isCreditNoteMode) {
    say('Cannot save as draft in Credit Note mode. Please complete the Credit Note or exit CN mode first.');
    return null;
  }
  normalizeCart(false);
  const draft = normalizeRecord('draft', {
    date: new Date().toISOString(),
    branch: state.currentBranch,
    customerId: posCustomerId(),
    items: pos.cart.map((l) => ({ product: l.product, ctn: l.ctn, pcs: l.pcs })),
    paymentMethod: posValue('payment') || 'Cash',
    saleType: posValue('saleType') || 'Sale at Store',
    priceMode: zavB2CActive() ? 'B2C' : 'NORMAL',
  });
  const id = await dbTx('drafts', 'readwrite', (s) => s.add(draft));
  say('Saved as Pending Draft!');
  resetPOSInvoice();
  return id;
}

/** Camera scanning into the cart, one product after another. */
export function zavPosCamera() {
  return zavOpenScanner({
    title: 'Scan products to add',
    hint: 'Scan one product after another',
    continuous: true,
    onCode: (code) => {
      const product = zavFindProductByCode(code, state.productsList);
      if (!product) return { ok: false, message: `Not found: ${code}` };
      const line = addToCart(product);
      if (!line) return { ok: false, message: `Not added: ${product.name}` };
      const qty = formatCtnPcs(linePieces(line), piecesPerCarton(product));
      const amount = round2(zavLineFinalAmount(line.product, line.ctn, line.pcs)).toFixed(2);
      return { ok: true, message: `Added: ${product.name}\nIn cart: ${qty}  ·  ${state.currencySymbol} ${amount}` };
    },
    onClose: () => byId(POS_IDS.search)?.focus(),
  });
}
