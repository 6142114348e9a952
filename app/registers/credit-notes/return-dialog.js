// The return from an invoice: the dialog with its payment breakdown, the
// returnable lines, the estimate and the refund split.

import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { zavDesPcs } from '../../store/pricing.js';
import { esc, fmtDate, fmtDateTime, nameText } from '../../lib/text.js';
import { round2, safeFloat, formatCtnPcs, piecesPerCarton } from '../../lib/numbers.js';
import { invoiceNumber, isSlimmed } from '../../lib/records.js';
import { refundLeft } from '../../lib/invoice-money.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { creditedPieces } from '../../selling/index.js';
import { slimMessage } from '../../printing/index.js';
import { zavGetCreditNotesForInvoice } from './cn-reads.js';
import {
  paymentBreakdown,
  invoiceRemainingValue,
  offeredLines,
  returnedLines,
  priceReturn,
  cnSplitCheck,
  cnSmartSplitAmounts,
} from './return-math.js';

export const MSG_NOTES_UNREADABLE =
  'The earlier credit notes of this invoice could not be read, so what is still returnable is unknown.\nNothing was changed. Try again; if it keeps failing, check the data store.';
const NO_SPLIT = 'Fill the full credit note amount across Cash / Digital / Credit first';

/** The open dialog's state (one at a time). */
export const ret = { open: null };

const money = (v) => `${state.currencySymbol} ${round2(safeFloat(v)).toFixed(2)}`.trim();
const hasId = (id) => id !== null && id !== undefined && id !== '';

/**
 * What the dialog needs for invoice `invoiceId`, read fresh: {invoice,
 * breakdown, notes, remainingValue, offered, owed, limits, customerName} or
 * {message} when no return can be made.
 */
export async function loadReturn(invoiceId) {
  const invoice = await dbTx('sales', 'readonly', (s) => s.get(Number(invoiceId)));
  if (!invoice) return { message: 'Invoice not found.' };
  if (invoice.isReversed || invoice.status === 'Reversed')
    return { message: 'Cannot create Credit Note from a reversed invoice.' };
  if (isSlimmed(invoice)) return { message: slimMessage() };
  let notes;
  try {
    notes = await zavGetCreditNotesForInvoice(invoice.id);
  } catch (err) {
    // Taking a failed read as "nothing returned yet" would let the same goods be refunded twice.
    console.error('Earlier credit notes could not be read:', err);
    return { message: MSG_NOTES_UNREADABLE };
  }
  const offered = offeredLines(invoice, creditedPieces(notes));
  if (!offered.length)
    return { message: 'All items in this invoice have already been fully credited. No remaining quantity to reverse.' };
  let owed = 0;
  let customerName = 'Walk-in';
  if (hasId(invoice.customerId)) {
    const c = await dbTx('customers', 'readonly', (s) => s.get(Number(invoice.customerId)));
    owed = round2(safeFloat(c?.balance));
    customerName = c ? nameText(c.name) : `CUST-${invoice.customerId}`;
  }
  return {
    invoice,
    breakdown: paymentBreakdown(invoice),
    notes,
    remainingValue: invoiceRemainingValue(invoice, notes),
    offered,
    owed,
    limits: { owed, refundLeft: refundLeft(invoice, notes), invoiceNo: invoiceNumber(invoice.id) },
    customerName,
  };
}

function breakdownHtml(b, limits) {
  const tiles = `<div class="cn-tiles"><div class="cn-tile">Invoice Total<br><b>${esc(money(b.total))}</b></div>
    <div class="cn-tile">Total Paid<br><b>${esc(money(b.totalPaid))}</b></div>
    ${
      b.remaining > 0
        ? `<div class="cn-tile cn-tile-due">Remaining / Unpaid<br><b>${esc(money(b.remaining))}</b></div>`
        : '<div class="cn-tile cn-tile-paid">Fully Paid</div>'
    }</div>`;
  const pos = b.isCredit
    ? `POS Partial Payment (${esc(b.tenderMethod)})`
    : `Full Payment at POS (${esc(b.paymentMethod)})`;
  let side = '';
  if (b.isCredit) {
    side = b.side.length
      ? `<div>Credit Clearance Payments (${b.side.length} payment(s)):</div>` +
        b.side
          .map(
            (p) =>
              `<div>${esc(fmtDate(p.date))} · ${esc(p.method)} · ${esc(p.note || '')} · ${esc(money(p.amount))}</div>`,
          )
          .join('')
      : '<div>No credit clearance payments recorded yet.</div>';
  }
  const hint =
    b.remaining > 0
      ? `This invoice still has ${esc(money(b.remaining))} unpaid credit. You may want to allocate part of the CN settlement as Credit Reduce to offset this balance.`
      : 'This invoice is fully paid. Consider settling the CN via Cash or Digital refund, or reduce customer credit balance if applicable.';
  const refundable = `<div>Refundable in Cash / Digital: <b id="cn-refund-left">${esc(money(limits.refundLeft))}</b></div>`;
  return `${tiles}<div>${pos}: ${esc(money(b.paidAtPos))}</div>${side}${refundable}<p class="cn-hint">${hint}</p>`;
}

function gridHtml(r) {
  const b2c = r.invoice.priceMode === 'B2C';
  const rows = r.offered
    .map((o, i) => {
      const ppc = piecesPerCarton(o.product);
      return `<tr><td>${esc(nameText(o.product.name))}<br><small>Orig: ${esc(formatCtnPcs(o.original, ppc))} | Credited: ${esc(formatCtnPcs(o.credited, ppc))}</small></td>
        <td>${esc(formatCtnPcs(o.original, ppc))}</td><td>${esc(formatCtnPcs(o.remaining, ppc))}</td>
        <td><input type="number" class="cn-qty" data-cn-line="${i}" value="${o.remaining}" min="0" max="${o.remaining}" step="0.25" aria-label="Credit Qty ${esc(nameText(o.product.name))}"> PCS</td>
        <td>${esc(money(zavDesPcs(o.product, b2c)))}/pc</td></tr>`;
    })
    .join('');
  return `<table class="bo-table"><thead><tr><th>Product</th><th>Original Qty</th><th>Remaining</th><th>Credit Qty</th><th>Unit Price</th></tr></thead><tbody>${rows}</tbody></table>`;
}

function splitHtml(hasCustomer) {
  const credit = hasCustomer
    ? '<label>CREDIT REDUCE <input type="number" id="cn-split-credit" min="0" step="0.01" value="0"></label>'
    : '<label class="cn-off">CREDIT REDUCE <input type="number" id="cn-split-credit" value="0" disabled> No customer</label>';
  return `<div class="cn-split">
    <label>CASH REFUND <input type="number" id="cn-split-cash" min="0" step="0.01" value="0"></label>
    <label>DIGITAL REFUND <input type="number" id="cn-split-digital" min="0" step="0.01" value="0"></label>${credit}</div>
    <div>Allocated: <b id="cn-split-allocated"></b> · Remaining: <b id="cn-split-remaining"></b></div>
    <div class="cn-split">
      <button type="button" class="btn btn-sm" data-cn-act="smart">Smart Split</button>
      <button type="button" class="btn btn-sm" data-cn-act="cash">All Cash</button>
      <button type="button" class="btn btn-sm" data-cn-act="digital">All Digital</button>
      ${hasCustomer ? '<button type="button" class="btn btn-sm" data-cn-act="credit">All Credit</button>' : ''}
      <button type="button" class="btn btn-sm" data-cn-act="none">None</button></div>
    <div id="cn-split-error" class="cn-error" role="alert"></div>`;
}

function dialogHtml(r) {
  const inv = r.invoice;
  const no = invoiceNumber(inv.id);
  return `<div class="cn-return" id="cn-return-dialog" data-invoice="${esc(inv.id)}">
    <h2>Create Credit Note from Invoice ${esc(no)}</h2>
    <h3>Credit Note Information</h3>
    <div>Original Invoice: <b>${esc(no)}</b></div>
    <div>Invoice Date: ${esc(fmtDateTime(inv.date))}</div>
    <div>Customer: ${esc(r.customerName)}</div>
    <div>Original Total: ${esc(money(inv.totalPayable))}</div>
    <div>Payment Method: ${esc(inv.paymentMethod || 'Cash')}</div>
    <p>Edit quantities below for partial returns. Full quantity = full reversal.</p>
    <h3>Invoice Payment Breakdown</h3>${breakdownHtml(r.breakdown, r.limits)}
    ${gridHtml(r)}
    <div class="cn-estimate">Estimated Reversal Value: <b id="cn-estimate-value"></b><br>
      <small>Final value calculated using original invoice pricing, discounts, and tax.</small></div>
    <h3>Settlement Split</h3>${splitHtml(hasId(inv.customerId))}
    <div class="cn-actions"><button type="button" class="btn btn-secondary" data-cn-act="cancel">Cancel</button>
      <button type="button" class="btn btn-danger" id="cn-save-btn" data-cn-act="save">Create Credit Note</button></div></div>`;
}

/** The pieces typed per offered line. */
export function typedPieces() {
  return [...document.querySelectorAll('#cn-return-dialog .cn-qty')].map((i) => i.value);
}

/** Recomputes the estimate from the typed quantities. */
function updateCnEstimate() {
  const r = ret.open;
  if (!r) return;
  const lines = returnedLines(r.offered, typedPieces());
  const { totals, capped } = priceReturn(r.invoice, lines, r.remainingValue);
  r.value = lines.length ? totals.total : 0;
  const out = byId('cn-estimate-value');
  if (out) out.textContent = `${money(r.value)}${capped ? ' (limited to invoice value)' : ''}`;
  updateCNSplitTotal();
}

const splitInput = (k) => byId(`cn-split-${k}`);

/** The three amounts as typed, rounded. */
export function readSplit() {
  const v = (k) => round2(Math.max(0, safeFloat(splitInput(k)?.value)));
  return { cash: v('cash'), digital: v('digital'), credit: splitInput('credit')?.disabled ? 0 : v('credit') };
}

/** The running check: allocated, remaining, the error line and the save button. */
export function updateCNSplitTotal() {
  const r = ret.open;
  if (!r) return;
  const check = cnSplitCheck(r.value, readSplit(), r.limits, state.currencySymbol);
  byId('cn-split-allocated').textContent = money(check.allocated);
  const rem = byId('cn-split-remaining');
  rem.textContent = money(Math.abs(check.remaining));
  rem.classList.toggle('cn-remaining-zero', check.remaining === 0);
  const err = byId('cn-split-error');
  err.classList.remove('cn-ok');
  err.textContent = check.error;
  const btn = byId('cn-save-btn');
  if (btn && !btn.classList.contains('is-saving')) {
    btn.disabled = !check.ok;
    btn.title = check.ok ? '' : NO_SPLIT;
  }
}

/** Puts `value` (default the credit note value) in the split as it stands. */
export function setCNSplitTotal(value) {
  if (ret.open && value !== undefined) ret.open.value = round2(safeFloat(value));
  updateCNSplitTotal();
}

function fill({ cash, digital, credit }) {
  splitInput('cash').value = cash.toFixed(2);
  splitInput('digital').value = digital.toFixed(2);
  splitInput('credit').value = credit.toFixed(2);
  updateCNSplitTotal();
}

/** "All Cash", "All Digital", "All Credit" or "None". */
export function cnSplitFill(kind) {
  const v = ret.open ? ret.open.value : 0;
  fill({ cash: kind === 'cash' ? v : 0, digital: kind === 'digital' ? v : 0, credit: kind === 'credit' ? v : 0 });
}

/** The split that follows how the invoice was paid. */
export function cnSmartSplit() {
  const r = ret.open;
  const res = cnSmartSplitAmounts(r?.breakdown, r ? r.value : 0, !splitInput('credit')?.disabled, r?.limits);
  const err = byId('cn-split-error');
  if (res.message) {
    if (err) err.textContent = res.message;
    return;
  }
  fill(res);
  const s = state.currencySymbol;
  const open = round2(r.value - res.cash - res.digital - res.credit);
  err.textContent =
    `Smart Split applied: Cash ${s} ${res.cash.toFixed(2)} | Digital ${s} ${res.digital.toFixed(2)} | Credit ${s} ${res.credit.toFixed(2)}` +
    (open > 0 ? ` | Unsettled ${s} ${open.toFixed(2)}` : '');
  err.classList.add('cn-ok');
  setTimeout(() => {
    if (err.classList.contains('cn-ok')) updateCNSplitTotal();
  }, 4000);
}

function bindDialog(onSave) {
  const root = byId('cn-return-dialog');
  root.addEventListener('input', (e) => {
    if (e.target.classList.contains('cn-qty')) updateCnEstimate();
    else if (e.target.id?.startsWith('cn-split-')) updateCNSplitTotal();
  });
  root.addEventListener('click', (e) => {
    const act = e.target.closest('[data-cn-act]')?.dataset.cnAct;
    if (!act) return;
    if (act === 'cancel') closeReturnDialog();
    else if (act === 'save') onSave(ret.open.invoice.id, e.target.closest('button'));
    else if (act === 'smart') cnSmartSplit();
    else cnSplitFill(act);
  });
}

export function closeReturnDialog() {
  ret.open = null;
  closeModal();
}

/** Opens the return dialog for invoice `invoiceId`; `onSave(invoiceId, button)` saves it. */
export async function openReturnDialog(invoiceId, onSave) {
  const r = await loadReturn(invoiceId);
  if (r.message) {
    say(r.message);
    return false;
  }
  ret.open = { ...r, value: 0 };
  openModal(dialogHtml(r));
  bindDialog(onSave);
  updateCnEstimate();
  return true;
}
