// The cart on the POS screen: adding products, editing lines by cartons,
// pieces or amount within the stock, removing, and drawing the lines.

import { esc, debounce, nameText } from '../lib/text.js';
import { round2, formatQtyNumber, piecesPerCarton, roundQty } from '../lib/numbers.js';
import { calculateCartTotals, zavB2CUI } from './cart-totals.js';
import { zavLineFinalAmount } from '../store/pricing.js';
import { lineQuantity } from '../store/promotions.js';
import { playSound } from '../shell/sound.js';
import { say } from '../shell/dom.js';
import { zavToast } from '../shell/toast.js';
import { pos, POS_IDS } from './pos-state.js';
import { saveCartToStorage } from './pos-cart-store.js';
import {
  normalizeCartItem,
  zavAddDecision,
  zavQtyDecision,
  zavAmountToQty,
  zavCartPromoText,
} from './pos-cart-math.js';

const REMOVE_MS = 280;
const AMOUNT_TYPING_MS = 350;

const cartEl = () => document.getElementById(POS_IDS.cart);
const rowEl = (index) => cartEl()?.querySelector(`.cart-item[data-index="${index}"]`);

// Back to the search for the next product, unless the cashier has moved on
// to another field meanwhile.
function focusSearchSoon() {
  const was = document.activeElement;
  setTimeout(() => {
    const now = document.activeElement;
    if (now === was || !now || now === document.body) document.getElementById(POS_IDS.search)?.focus();
  }, 60);
}

/** Normalizes every line; `redraw` draws the cart afterwards. */
export function normalizeCart(redraw) {
  for (const line of pos.cart) normalizeCartItem(line);
  if (redraw) renderCart();
}

/** Adds one piece of `product` within its stock (credit note mode: no limit). */
export function addToCart(product) {
  if (!product) return null;
  const decision = zavAddDecision(pos.cart, product, pos.isCreditNoteMode);
  if (decision.sound) playSound(decision.sound);
  if (decision.message) {
    if (decision.kind) zavToast(decision.message, decision.kind);
    else say(decision.message);
  }
  if (decision.refused) return null;
  let line;
  if (decision.index >= 0) {
    line = pos.cart[decision.index];
    line.pcs = roundQty(Number(line.pcs || 0) + decision.qty);
  } else {
    line = { product, ctn: 0, pcs: decision.qty };
    pos.cart.push(line);
  }
  normalizeCartItem(line);
  renderCart();
  focusSearchSoon();
  return line;
}

/** Sets a line's cartons or pieces; over the stock the line keeps its old values. */
export function updateCartQty(index, field, value) {
  const line = pos.cart[index];
  if (!line || (field !== 'ctn' && field !== 'pcs')) return;
  const next = zavQtyDecision(line, field, value, pos.isCreditNoteMode);
  if (next.refused) {
    playSound('warning');
    say(next.message);
    renderCart();
    return;
  }
  line.ctn = next.ctn;
  line.pcs = next.pcs;
  renderCart();
}

// The row's inputs and hint, updated without redrawing the cart; the typed
// amount stays unless `amount` replaces it.
function refreshRow(index, amount) {
  const row = rowEl(index);
  const line = pos.cart[index];
  if (!row || !line) return;
  row.querySelector('.ci-ctn').value = formatQtyNumber(line.ctn);
  row.querySelector('.ci-pcs').value = formatQtyNumber(line.pcs);
  row.querySelector('.ci-promo').textContent = promoHint(line);
  if (amount !== undefined) row.querySelector('.ci-amount').value = amount.toFixed(2);
}

/** The cashier types what the customer wants to spend; the quantity follows. */
export function updateCartByAmount(index, amount) {
  const line = pos.cart[index];
  if (!line) return;
  const fit = zavAmountToQty(line.product, amount, pos.isCreditNoteMode);
  if (fit.stop) {
    say(fit.message);
    return;
  }
  if (fit.warn) {
    playSound('warning');
    say(fit.warn);
  }
  line.ctn = fit.ctn;
  line.pcs = fit.pcs;
  normalizeCartItem(line);
  refreshRow(index, fit.amountShown);
  calculateCartTotals();
  saveCartToStorage();
}

/** Fades the line out and removes it. */
export function removeFromCart(index) {
  const row = rowEl(index);
  const line = pos.cart[index];
  if (!line) return;
  if (row) row.classList.add('removing');
  setTimeout(
    () => {
      const at = pos.cart.indexOf(line);
      if (at >= 0) pos.cart.splice(at, 1);
      renderCart();
    },
    row ? REMOVE_MS : 0,
  );
}

function promoHint(line) {
  const text = `Promo: ${zavCartPromoText(line.product, lineQuantity(line).cartons)}`;
  return pos.isCreditNoteMode ? `↩ RETURN: ${text}` : text;
}

function amountText(line) {
  const amount = round2(zavLineFinalAmount(line.product, line.ctn, line.pcs));
  return amount === 0 ? '' : amount.toFixed(2);
}

function rowHtml(line, index) {
  const p = line.product;
  return `<div class="cart-item" data-index="${index}">
  <div class="ci-head"><span class="ci-name">${esc(nameText(p.name))}</span>
    <button type="button" class="ci-remove" data-remove="${index}" title="Remove" aria-label="Remove ${esc(nameText(p.name))}"><i class="fa-solid fa-xmark"></i></button></div>
  <div class="ci-promo">${esc(promoHint(line))}</div>
  <div class="ci-fields">
    <label class="ci-field"><span>CTN</span><input class="ci-ctn" type="number" min="0" step="0.25" inputmode="decimal" value="${esc(formatQtyNumber(line.ctn))}"></label>
    <label class="ci-field"><span>PCS</span><input class="ci-pcs" type="number" min="0" step="0.25" inputmode="decimal" value="${esc(formatQtyNumber(line.pcs))}"></label>
    <label class="ci-field ci-amount-field"><span>Amount</span><input class="ci-amount" type="number" min="0" step="0.01" inputmode="decimal" placeholder="0.00" value="${esc(amountText(line))}"></label>
  </div>
  <div class="ci-meta">${esc(`${piecesPerCarton(p)} pcs/ctn`)}</div>
</div>`;
}

/** Draws the cart (newest line first), the B2C button and the totals; saves the cart. */
export function renderCart() {
  const box = cartEl();
  if (box) {
    bindCart(box);
    if (!pos.cart.length) {
      box.innerHTML =
        '<div class="cart-empty"><i class="fa-solid fa-basket-shopping" aria-hidden="true"></i><span>Cart is empty</span></div>';
    } else {
      const rows = [];
      for (let i = pos.cart.length - 1; i >= 0; i--) rows.push(rowHtml(pos.cart[i], i));
      box.innerHTML = rows.join('');
    }
  }
  zavB2CUI();
  calculateCartTotals();
  saveCartToStorage();
}

const typedAmount = debounce((index, value) => updateCartByAmount(index, value), AMOUNT_TYPING_MS);

function bindCart(box) {
  if (box.dataset.bound) return;
  box.dataset.bound = '1';
  const indexOf = (t) => Number(t.closest('.cart-item')?.dataset.index);
  box.addEventListener('focusin', (e) => {
    if (e.target.matches('input')) e.target.select?.();
  });
  box.addEventListener('change', (e) => {
    const t = e.target;
    if (t.classList.contains('ci-ctn')) updateCartQty(indexOf(t), 'ctn', t.value);
    else if (t.classList.contains('ci-pcs')) updateCartQty(indexOf(t), 'pcs', t.value);
  });
  box.addEventListener('input', (e) => {
    if (e.target.classList.contains('ci-amount')) typedAmount(indexOf(e.target), e.target.value);
  });
  box.addEventListener('click', (e) => {
    const btn = e.target.closest('[data-remove]');
    if (btn) removeFromCart(Number(btn.dataset.remove));
  });
}
