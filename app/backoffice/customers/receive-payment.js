// "Receive Payment": an amount and a method against the customer's balance,
// the new balance shown before saving. It writes the same record as a lower
// balance in the credit form (one transaction of balance, adjustment entry
// and overdue mark) and prints a payment receipt.

import { state } from '../../store/state.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { esc, fmtDateTime, localDateText, nameText } from '../../lib/text.js';
import { formatCustomerId, formatMoney, round2, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { playSound } from '../../shell/sound.js';
import { zavToast } from '../../shell/toast.js';
import { zavPrintNow } from '../../printing/index.js';
import { refreshAllData } from '../settings/index.js';
import { applyCreditEdit, CustomerFormError } from './customer-record.js';
import { rewriteCustomer } from './credit-form.js';
import { renderCustomers, ADMIN_ONLY } from './customer-list.js';

const two = (n) => round2(safeFloat(n)).toFixed(2);
const value = (id) => byId(id)?.value ?? '';

/**
 * The typed payment as the credit edit takes it, or throws CustomerFormError:
 * an amount above 0 and at most the balance.
 */
export function paymentEdit(customer, { amount, method, paymentDate, note, user, now }) {
  const text = String(amount ?? '').trim();
  const n = Number(text);
  if (text === '' || !Number.isFinite(n) || round2(n) <= 0) {
    throw new CustomerFormError('Please enter the amount received (more than 0).');
  }
  const balance = round2(safeFloat(customer.balance));
  if (round2(n) > balance) {
    throw new CustomerFormError(`The payment cannot be more than the balance of ${two(balance)}.`);
  }
  return {
    newBalance: String(round2(balance - round2(n))),
    creditLimit: String(safeFloat(customer.creditLimit)),
    discountPct: String(safeFloat(customer.discountPct)),
    method: method === 'Digital' ? 'Digital' : 'Cash',
    paymentDate,
    note,
    user,
    now,
  };
}

/** The receipt's markup for a saved payment. */
export function paymentReceiptHtml(
  customer,
  payment,
  { title = state.currentBusinessTitle, sym = state.currencySymbol } = {},
) {
  return `<div class="pay-receipt">
    <h2>${esc(title || 'ZAV POS')}</h2><h3>PAYMENT RECEIPT</h3>
    <p>Customer: <b>${esc(nameText(customer.name))}</b> (${esc(formatCustomerId(customer.id))})${customer.outletName ? `<br>Outlet: ${esc(customer.outletName)}` : ''}</p>
    <table class="pay-receipt-lines">
      <tr><td>Date</td><td>${esc(payment.paymentDate)} (${esc(fmtDateTime(payment.date))})</td></tr>
      <tr><td>Amount received</td><td><b>${esc(formatMoney(-payment.adjustment, sym))}</b></td></tr>
      <tr><td>Method</td><td>${esc(payment.paymentMethod)}</td></tr>
      <tr><td>Balance before</td><td>${esc(formatMoney(payment.oldBalance, sym))}</td></tr>
      <tr><td>Balance now</td><td>${esc(formatMoney(payment.newBalance, sym))}</td></tr>
      ${payment.note ? `<tr><td>Note</td><td>${esc(payment.note)}</td></tr>` : ''}
      <tr><td>Received by</td><td>${esc(payment.editedBy || '')}</td></tr>
    </table><p class="pay-receipt-thanks">Thank you!</p></div>`;
}

function printReceipt(customer, payment) {
  const container = byId('printable-invoice');
  if (!container) return;
  container.innerHTML = paymentReceiptHtml(customer, payment);
  zavPrintNow(container);
}

/** The "Receive Payment" form of a customer. */
export async function receivePaymentModal(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  await refreshAllData();
  const key = Number(id);
  const c = (state.customersList || []).find((x) => Number(x.id) === key);
  if (!c) return say('Customer not found.');
  const sym = state.currencySymbol;
  openModal(`<form id="receive-payment-form" class="bo-form" autocomplete="off" novalidate>
  <h3>Receive Payment</h3><p>${esc(nameText(c.name))} — balance ${esc(sym)} ${esc(two(c.balance))}</p>
  <div class="bo-row"><div class="bo-field"><label for="rp-amount">Amount Received</label><input id="rp-amount" type="text" inputmode="decimal"></div>
  <div class="bo-field"><label for="rp-method">Payment Method</label><select id="rp-method"><option value="Cash">Cash</option><option value="Digital">Digital</option></select></div></div>
  <div class="bo-row"><div class="bo-field"><label for="rp-date">Payment Date</label><input id="rp-date" type="date" value="${localDateText()}"></div>
  <div class="bo-field"><label for="rp-note">Note (Optional)</label><input id="rp-note" type="text"></div></div>
  <div class="bo-field"><span>New Balance</span><div id="rp-new-balance" class="cust-preview">${esc(sym)} ${esc(two(c.balance))}</div></div>
  <label class="rp-print"><input type="checkbox" id="rp-print" checked> Print a payment receipt</label>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="rp-cancel">Cancel</button>
  <button type="submit" class="btn" id="rp-save">Receive Payment</button></div></form>`);
  byId('rp-amount')?.addEventListener('input', () => {
    const el = byId('rp-new-balance');
    if (el) el.textContent = `${sym} ${two(safeFloat(c.balance) - safeFloat(value('rp-amount')))}`;
  });
  byId('rp-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('receive-payment-form', null, async () => {
    const typed = {
      amount: value('rp-amount'),
      method: value('rp-method'),
      paymentDate: value('rp-date'),
      note: value('rp-note').trim(),
      user: getCurrentUserDisplay(),
    };
    let out;
    try {
      paymentEdit(c, typed); // the checks, before anything is written
      out = await rewriteCustomer(key, (current) => applyCreditEdit(current, paymentEdit(current, typed)), 'Payment');
    } catch (err) {
      playSound('error');
      if (err instanceof CustomerFormError) return say(err.message);
      return say(`❌ Payment not saved: ${err?.message || err}\nThe balance is unchanged.`);
    }
    const print = byId('rp-print')?.checked;
    closeModal();
    playSound('success');
    zavToast(`✅ Payment received: ${sym} ${two(-out.change)}\nNew balance: ${sym} ${two(out.next)}`, 'success');
    await renderCustomers();
    const saved = out.record.creditAdjustments[out.record.creditAdjustments.length - 1];
    if (print) printReceipt(out.record, saved);
  });
  byId('rp-amount')?.focus();
}
