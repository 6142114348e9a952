// The cart totals panel of the POS screen, the B2C price toggle and the tax
// badge of lists. The arithmetic lives in store/pricing.js; this file only
// shows it.
//
// The POS markup holds an empty <div id="pos-totals">; the panel builds its
// rows there once (including the "Special Discount" input
// #pos-special-discount) and updates them in place, so typing in the input is
// never interrupted. The B2C button is #pos-b2c-toggle.

import { state } from '../store/state.js';
import { esc } from '../lib/text.js';
import { safeFloat, formatMoney } from '../lib/numbers.js';
import { emit, EVENTS } from '../lib/events.js';
import { isTaxEnabled } from '../store/tax.js';
import {
  computeTaxTotals,
  zavApplySpecial,
  posState,
  priceMode,
  zavB2CActive,
  zavB2CForced,
} from '../store/pricing.js';

const RECALC_DELAY_MS = 80;
const COUNT_UP_MS = 400;
const DANGER = 'var(--danger, #dc2626)';
const SUCCESS = 'var(--success, #16a34a)';

const money = (v) => formatMoney(v, state.currencySymbol);

/** Whether a record's tax applies: inclusive or exclusive with a rate above 0. */
function taxApplies(mode, ratePct) {
  return (mode === 'inclusive' || mode === 'exclusive') && ratePct > 0;
}

/** "Including Tax" / "Excluding Tax", with the tax group in brackets when there is one. */
function taxModeText(mode, groupName) {
  return `${mode === 'inclusive' ? 'Including Tax' : 'Excluding Tax'}${groupName ? ` (${groupName})` : ''}`;
}

function ratePctOf(record) {
  if (record?.taxRatePct !== undefined && record?.taxRatePct !== null) return safeFloat(record.taxRatePct);
  return safeFloat(record?.taxRate) * 100;
}

/** The "Incl Tax" / "Excl Tax" / "No Tax" badge of an invoice or credit note in lists. */
export function taxModeBadgeHtml(record) {
  const mode = record?.taxMode;
  if (!taxApplies(mode, ratePctOf(record))) {
    return '<span class="zav-tax-badge zav-tax-none" title="No tax applied">No Tax</span>';
  }
  const incl = mode === 'inclusive';
  const title = taxModeText(mode, record.taxGroupName);
  return (
    `<span class="zav-tax-badge ${incl ? 'zav-tax-incl' : 'zav-tax-excl'}" title="${esc(title)}">` +
    `${incl ? 'Incl Tax' : 'Excl Tax'}</span>`
  );
}

/** Puts the tax module's switch on the page root ("zav-tax-off" hides tax rows and controls). */
export function zavApplyTaxSwitch() {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('zav-tax-off', !isTaxEnabled());
}

const ROWS = [
  ['subtotal', 'Subtotal'],
  ['lto', 'LTO Promo Savings'],
  ['ctnoff', 'Carton Deal'],
  ['cash', 'Cash Purchase Disc (1%):'],
  ['wholesale', 'Wholesale Disc (0%):'],
  ['tax', 'Tax:', 'zav-tax-only'],
  ['taxmode', 'Tax Mode (Staff Only):', 'zav-tax-only'],
];

// Builds the rows inside #pos-totals the first time; returns the parts by name.
function panel() {
  const root = document.getElementById('pos-totals');
  if (!root) return null;
  if (!root.zavParts) {
    const html = ROWS.map(
      ([key, label, cls]) =>
        `<div class="pos-tot-row ${cls || ''}" data-row="${key}">` +
        `<span class="pos-tot-label">${esc(label)}</span><span class="pos-tot-value"></span></div>`,
    );
    html.push(
      '<div class="pos-tot-row" data-row="special"><label class="pos-tot-label" for="pos-special-discount">' +
        'Special Discount</label><input id="pos-special-discount" type="number" min="0" step="0.01" ' +
        'inputmode="decimal" placeholder="0.00" autocomplete="off"></div>',
    );
    html.push(
      '<div class="pos-tot-row pos-tot-grand" data-row="total"><span class="pos-tot-label">Total To Pay</span>' +
        '<span class="pos-tot-value"></span></div>',
    );
    html.push(
      '<div class="pos-tot-row pos-tot-grand" data-row="cnvalue"><span class="pos-tot-label">' +
        'Credit Note Value (Reversal)</span><span class="pos-tot-value"></span></div>',
    );
    html.push(
      '<div class="pos-tot-row" data-row="profit"><span class="pos-tot-label">Real-time Profit</span>' +
        '<span class="pos-tot-value"></span></div>',
    );
    root.innerHTML = html.join('');
    const parts = {};
    for (const row of root.querySelectorAll('[data-row]')) {
      parts[row.dataset.row] = {
        row,
        label: row.querySelector('.pos-tot-label'),
        value: row.querySelector('.pos-tot-value'),
      };
    }
    root.querySelector('#pos-special-discount').addEventListener('input', () => calculateCartTotals());
    root.zavParts = parts;
  }
  return root.zavParts;
}

function show(part, visible) {
  part.row.style.display = visible ? '' : 'none';
}

// Shown values, so the count-up starts where the eye left off.
const shown = { total: null, subtotal: 0 };
let animation = 0;

function countUp(parts, to, creditNoteMode) {
  const from = { total: shown.total ?? 0, subtotal: shown.subtotal };
  const start = performance.now();
  const id = ++animation;
  const step = (now) => {
    if (id !== animation) return;
    const p = Math.min(1, (now - start) / COUNT_UP_MS);
    const ease = 1 - (1 - p) ** 4;
    parts.subtotal.value.textContent = money(from.subtotal + (to.subtotal - from.subtotal) * ease);
    if (!creditNoteMode) parts.total.value.textContent = money(from.total + (to.total - from.total) * ease);
    if (p < 1) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
}

/** The typed special discount (0 when empty); the POS's own value before the panel exists. */
function typedSpecial(pos) {
  const input = typeof document === 'undefined' ? null : document.getElementById('pos-special-discount');
  return safeFloat(input ? input.value : pos.specialDiscount);
}

/**
 * The POS cart's totals with the special discount typed in this panel (none
 * in credit note mode): the figures the panel shows.
 */
export function zavCartTotalsNow(pos = posState()) {
  return zavApplySpecial(computeTaxTotals(), pos.isCreditNoteMode ? 0 : typedSpecial(pos));
}

/** Computes the POS cart's totals with its special discount and shows them. */
export function _doCartCalc() {
  zavApplyTaxSwitch();
  const pos = posState();
  const totals = zavCartTotalsNow(pos);
  const parts = panel();
  if (!parts) return totals;
  const hasLines = totals.lines.length > 0;
  const cnMode = pos.isCreditNoteMode;

  parts.subtotal.value.textContent = money(totals.subtotal);
  parts.lto.value.textContent = money(Math.max(0, totals.ltoDiscount - totals.ctnOffDiscount));
  parts.ctnoff.value.textContent = money(totals.ctnOffDiscount);
  show(parts.ctnoff, totals.ctnOffDiscount > 0 && hasLines);
  parts.cash.value.textContent = money(totals.cashDiscount);
  parts.wholesale.label.textContent = `Wholesale Disc (${totals.wholesalePct}%):`;
  parts.wholesale.value.textContent = money(totals.wholesaleDiscount);
  show(parts.wholesale, totals.wholesalePct > 0 && hasLines);

  show(parts.special, !cnMode);
  show(parts.total, !cnMode);
  show(parts.cnvalue, cnMode);
  parts.cnvalue.value.textContent = `-${money(totals.total)}`;

  const ratePct = totals.taxRate * 100;
  const taxOn = isTaxEnabled() && totals.taxMode !== 'disabled' && totals.taxRate > 0;
  const group = totals.taxGroupName ? `(${totals.taxGroupName}) ` : '';
  parts.tax.label.textContent = `Tax ${group}(${ratePct.toFixed(2)}%):`;
  parts.tax.value.textContent = money(totals.taxAmount);
  show(parts.tax, taxOn);
  parts.taxmode.value.textContent = taxApplies(totals.taxMode, ratePct)
    ? taxModeText(totals.taxMode, totals.taxGroupName)
    : 'No Tax';
  show(parts.taxmode, isTaxEnabled());

  const margin = totals.total > 0 ? ((totals.profit / totals.total) * 100).toFixed(1) : '0';
  parts.profit.value.textContent = `${margin}% (${money(totals.profit)})`;
  parts.profit.value.style.color = totals.profit < 0 ? DANGER : SUCCESS;

  emit(EVENTS.cartTotals, totals.total);

  if (shown.total === null || Math.abs(totals.total - shown.total) > 0.01) {
    if (shown.total !== null && typeof requestAnimationFrame === 'function') {
      countUp(parts, totals, cnMode);
    } else {
      parts.total.value.textContent = money(totals.total);
    }
  } else {
    animation += 1; // a running count-up would overwrite the exact figures
    parts.total.value.textContent = money(totals.total);
  }
  shown.total = totals.total;
  shown.subtotal = totals.subtotal;
  return totals;
}

let timer = null;

/** Recomputes the totals 80 ms after the last call. */
export function calculateCartTotals() {
  clearTimeout(timer);
  timer = setTimeout(() => {
    timer = null;
    _doCartCalc();
  }, RECALC_DELAY_MS);
}

let lastB2C = null;

/** Redraws the B2C button: active when B2C applies, locked while editing or forced. */
export function zavB2CUI() {
  const pos = posState();
  const on = zavB2CActive(pos);
  lastB2C = on;
  const btn = document.getElementById('pos-b2c-toggle');
  if (!btn) return;
  const editing = Boolean(pos.editingInvoice);
  const forced = !editing && zavB2CForced(pos);
  btn.classList.toggle('active', on);
  btn.classList.toggle('locked', editing || forced);
  btn.setAttribute('aria-pressed', String(on));
  btn.title = `B2C pricing: ${on ? 'ON' : 'OFF'}${editing ? ' (fixed for this invoice)' : forced ? ' (Individual customer)' : ''}`;
}

function redrawCart() {
  if (!emit(EVENTS.priceModeChanged)) {
    zavB2CUI();
    calculateCartTotals();
  }
}

/** The cashier's B2C toggle. */
export function toggleB2CMode() {
  const pos = posState();
  if (pos.editingInvoice) {
    emit(EVENTS.notice, 'This invoice keeps the price mode it was created with.', 'info', 3500);
    return;
  }
  if (zavB2CForced(pos)) {
    emit(EVENTS.notice, 'Individual customers always use B2C pricing.', 'info', 3500);
    return;
  }
  priceMode.isB2CMode = !priceMode.isB2CMode;
  redrawCart();
}

/** After a customer change: redraws the cart when B2C switched on or off. */
export function zavB2CCustChanged() {
  const before = lastB2C;
  const now = zavB2CActive();
  if (before !== null && before !== now) redrawCart();
  else zavB2CUI();
}
