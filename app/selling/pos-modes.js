// Credit note mode's screen side, the settlement hint, the amount-paid field
// and the sale type / supply date preferences.

import { state } from '../store/state.js';
import { round2, formatMoney } from '../lib/numbers.js';
import { renderCart } from './pos-cart.js';
import { findCustomer } from '../store/tax.js';
import { playSound } from '../shell/sound.js';
import { byId } from '../shell/dom.js';
import { pos, POS_IDS, posCustomerId, posValue } from './pos-state.js';
import { zavCashChange } from './pos-sale-plan.js';

const SALE_TYPE_KEY = 'zav_pos_sale_type';
const SUPPLY_DATE_KEY = 'zav_pos_supply_date';

const show = (id, on) => {
  const el = byId(id);
  if (el) el.hidden = !on;
};
const DANGER_CLASS = 'text-danger';

function setCompleteButton(creditNote) {
  const btn = byId(POS_IDS.complete);
  if (!btn) return;
  btn.innerHTML = creditNote
    ? '<i class="fa-solid fa-rotate-left" aria-hidden="true"></i> Complete Credit Note'
    : '<i class="fa-solid fa-print" aria-hidden="true"></i> Complete &amp; Print';
  btn.classList.toggle('btn-danger', creditNote);
  btn.classList.toggle('btn-success', !creditNote);
}

function showMode(creditNote) {
  const toggle = byId(POS_IDS.cnToggle);
  if (toggle) {
    toggle.textContent = creditNote ? 'CN Mode ON' : 'Credit Note';
    toggle.classList.toggle('active', creditNote);
    toggle.setAttribute('aria-pressed', String(creditNote));
  }
  const status = byId(POS_IDS.status);
  if (status) {
    status.textContent = creditNote ? 'Mode: Credit Note (Reversal)' : 'Mode: Invoice';
    status.classList.toggle(DANGER_CLASS, creditNote);
  }
  show(POS_IDS.cnBanner, creditNote);
  show(POS_IDS.settlementWrap, creditNote);
  show('pos-payment-wrap', !creditNote);
  setCompleteButton(creditNote);
  toggleTenderedInput();
}

/** Switches credit note mode on or off; the cart is kept. */
export function toggleCreditNoteMode() {
  if (pos.isCreditNoteMode) {
    exitCreditNoteMode();
    return;
  }
  pos.isCreditNoteMode = true;
  showMode(true);
  playSound('warning');
  renderCart();
}

export function exitCreditNoteMode() {
  pos.isCreditNoteMode = false;
  showMode(false);
  renderCart();
}

/** The settlement hint under "Credit" settlement in credit note mode. */
export function updateCnCreditHint(total) {
  const hint = byId(POS_IDS.cnHint);
  if (!hint) return;
  const on = pos.isCreditNoteMode && posValue('settlement') === 'Credit';
  hint.hidden = !on;
  if (!on) {
    hint.textContent = '';
    return;
  }
  const c = findCustomer(posCustomerId());
  if (!c) {
    hint.textContent = 'Select a customer to use Credit settlement.';
    hint.classList.add(DANGER_CLASS);
    return;
  }
  const balance = round2(c.balance);
  let text = `Customer outstanding credit: ${formatMoney(c.balance, state.currencySymbol)}`;
  const over = round2(total) - balance > 0.009;
  if (over)
    text += ' — the credit note is higher. Credit settlement is not allowed; choose Cash, Digital or Record Only.';
  hint.textContent = text;
  hint.classList.toggle(DANGER_CLASS, over);
}

let lastTotal = 0;

/** "Change: <amount>" under the cash tendered, or what is missing; nothing while it is empty. */
export function showCashChange(total = lastTotal) {
  lastTotal = total;
  const out = byId(POS_IDS.change);
  if (!out) return;
  const typed = String(posValue('cashTendered')).trim();
  const cash = zavCashChange(total, 'Cash', typed);
  out.textContent = !typed ? '' : cash.ok ? `Change: ${formatMoney(cash.change, state.currencySymbol)}` : cash.message;
  out.classList.toggle(DANGER_CLASS, !cash.ok);
}

/**
 * The amount-paid field shows only for "Credit" in invoice mode, the cash
 * tendered only for "Cash"; a hidden one is cleared.
 */
export function toggleTenderedInput() {
  const cashSale = !pos.isCreditNoteMode && posValue('payment') === 'Cash';
  show(POS_IDS.cashWrap, cashSale);
  if (!cashSale) {
    const typed = byId(POS_IDS.cashTendered);
    if (typed) typed.value = '';
    showCashChange();
  }
  const credit = !pos.isCreditNoteMode && posValue('payment') === 'Credit';
  show(POS_IDS.tenderedWrap, credit);
  if (!credit) {
    const amount = byId(POS_IDS.tendered);
    if (amount) amount.value = '';
    const method = byId(POS_IDS.tenderedMethod);
    if (method) method.value = 'Cash';
  }
}

/** The supply date shows only for "Supply". */
export function handleSaleTypeChange() {
  show(POS_IDS.supplyWrap, posValue('saleType') === 'Supply');
}

const storage = () => globalThis.localStorage;

export function saveSaleTypePreference() {
  try {
    storage().setItem(SALE_TYPE_KEY, posValue('saleType') || 'Sale at Store');
    storage().setItem(SUPPLY_DATE_KEY, posValue('supplyDate') || 'today');
  } catch {
    /* storage off */
  }
}

/** Puts the saved sale type (default "Sale at Store") and supply date (default "today") back. */
export function loadSaleTypePreference() {
  let type = 'Sale at Store';
  let day = 'today';
  try {
    type = storage().getItem(SALE_TYPE_KEY) || type;
    day = storage().getItem(SUPPLY_DATE_KEY) || day;
  } catch {
    /* storage off */
  }
  const typeSel = byId(POS_IDS.saleType);
  if (typeSel) typeSel.value = type === 'Supply' ? 'Supply' : 'Sale at Store';
  const daySel = byId(POS_IDS.supplyDate);
  if (daySel) daySel.value = day === 'tomorrow' ? 'tomorrow' : 'today';
  handleSaleTypeChange();
}

/** Draws the mode controls as the state says (after a reset or a restore). */
export function showPosMode() {
  showMode(pos.isCreditNoteMode);
}
