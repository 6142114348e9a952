// The credit edit (balance, limit, discount; a lower balance is a payment),
// the side-payment history and the administrators' trade reset. Each change
// is one write of the customer record: balance, adjustment entry, ledger and
// overdue mark together, or nothing.

import { state } from '../../store/state.js';
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { esc, fmtDate, localDateText, moneyHtml, nameText } from '../../lib/text.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { playSound } from '../../shell/sound.js';
import { showRedWarning } from '../../shell/confirm.js';
import { zavToast } from '../../shell/toast.js';
import { refreshAllData } from '../settings/index.js';
import { applyCreditEdit, CustomerFormError, previewText } from './customer-record.js';
import { renderCustomers, ADMIN_ONLY } from './customer-list.js';

const two = (n) => round2(safeFloat(n)).toFixed(2);
const value = (id) => byId(id)?.value ?? '';

async function findCustomer(id) {
  await refreshAllData();
  return (state.customersList || []).find((x) => Number(x.id) === Number(id)) || null;
}

// Reads the stored record, lets `change` build the next one and puts it, in one transaction.
export function rewriteCustomer(key, change, label) {
  return zavCommit(
    ['customers'],
    async (tx) => {
      const store = tx.objectStore('customers');
      const current = await zavIdbReq(store.get(key));
      if (!current) throw new Error('Customer not found.');
      const out = change(current);
      await zavIdbReq(store.put(out.record));
      return out;
    },
    { label },
  );
}

/** "Edit Customer Credit Balance & Limit": a decrease records a payment. */
export async function editCustomerCreditModal(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  const c = await findCustomer(key);
  if (!c) return say('Customer not found.');
  const sym = state.currencySymbol;
  openModal(`<form id="customer-credit-form" class="bo-form" autocomplete="off" novalidate>
  <h3>Edit Customer Credit Balance &amp; Limit</h3>
  <p>${esc(nameText(c.name))}</p>
  <div class="bo-field"><label for="cc-current">Current Balance</label><input id="cc-current" type="text" readonly value="${esc(two(c.balance))}"></div>
  <div class="bo-row"><div class="bo-field"><label for="cc-new">New Balance</label><input id="cc-new" type="text" inputmode="decimal" value="${esc(two(c.balance))}"></div>
  <div class="bo-field"><label for="cc-limit">Credit Limit</label><input id="cc-limit" type="text" inputmode="decimal" value="${esc(safeFloat(c.creditLimit))}"></div>
  <div class="bo-field"><label for="cc-disc">Auto Discount %</label><input id="cc-disc" type="text" inputmode="decimal" value="${esc(safeFloat(c.discountPct))}"></div></div>
  <div class="bo-row"><div class="bo-field"><label for="cc-date">Payment / Adjustment Date</label><input id="cc-date" type="date" value="${localDateText()}"></div>
  <div class="bo-field"><label for="cc-method">Payment Method</label><select id="cc-method"><option value="Cash">Cash</option><option value="Digital">Digital</option></select>
  <small class="cust-hint">Applied when balance DECREASES. Cash adds to Expected Cash In Drawer.</small></div></div>
  <div class="bo-field"><span>Adjustment Preview</span><div id="cc-preview" class="cust-preview">No change</div></div>
  <div class="bo-field"><label for="cc-note">Note / Reason (Optional)</label><input id="cc-note" type="text"></div>
  <small class="cust-hint">Balance adjustment will be permanently recorded in the Side Payments Ledger. Cash payments received here are added to Dashboard "Total Expected Inflows".</small>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="cc-cancel">Cancel</button>
  <button type="submit" class="btn" id="cc-save">Save</button></div></form>`);
  const preview = () => {
    const el = byId('cc-preview');
    if (el) el.textContent = previewText(c.balance, value('cc-new'), value('cc-method'), sym);
  };
  byId('cc-new')?.addEventListener('input', preview);
  byId('cc-method')?.addEventListener('change', preview);
  byId('cc-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('customer-credit-form', null, async () => {
    const typed = {
      newBalance: value('cc-new'),
      creditLimit: value('cc-limit'),
      discountPct: value('cc-disc'),
      paymentDate: value('cc-date'),
      method: value('cc-method'),
      note: value('cc-note').trim(),
      user: getCurrentUserDisplay(),
    };
    try {
      applyCreditEdit(c, typed); // the checks, before anything is written
    } catch (err) {
      if (!(err instanceof CustomerFormError)) throw err;
      playSound('error');
      return say(err.message);
    }
    let out;
    try {
      out = await rewriteCustomer(key, (current) => applyCreditEdit(current, typed), 'Customer credit');
    } catch (err) {
      playSound('error');
      return say(`❌ Customer not updated: ${err?.message || err}\nThe balance is unchanged.`);
    }
    closeModal();
    playSound('success');
    zavToast(
      `✅ Customer updated!\nOld: ${sym} ${two(out.old)} → New: ${sym} ${two(out.next)}\nAdjustment: ${out.change >= 0 ? '+' : ''}${sym} ${two(out.change)}`,
      'success',
    );
    await renderCustomers();
  });
  byId('cc-new')?.focus();
}

function historyRow(a, sym) {
  const n = safeFloat(a.adjustment);
  const mark =
    a.type === 'payment_received'
      ? ' <i class="fa-solid fa-receipt" title="Invoice payment"></i>'
      : a.type === 'manual_credit_payment' && a.paymentMethod
        ? ` <small>(${esc(a.paymentMethod)})</small>`
        : '';
  const ref = a.invoiceId ? `<br><small>${esc(a.invoiceId)}</small>` : '';
  return `<tr><td>${esc(fmtDate(a.paymentDate || a.date))}</td><td>${moneyHtml(a.oldBalance, sym)}</td><td>${moneyHtml(a.newBalance, sym)}</td>
    <td>${n >= 0 ? '+' : ''}${moneyHtml(n, sym)}${mark}</td><td>${esc(a.note || '')}${ref}</td><td>${esc(a.editedBy || '')}</td></tr>`;
}

/** "Side Payments / Credit History": every adjustment, newest first. */
export async function viewCreditHistoryModal(id) {
  const c = await findCustomer(id);
  if (!c) return say('Customer not found.');
  const sym = state.currencySymbol;
  const list = (Array.isArray(c.creditAdjustments) ? c.creditAdjustments : [])
    .filter(Boolean)
    .sort((a, b) => String(b.date).localeCompare(String(a.date)));
  const net = round2(list.reduce((s, a) => s + safeFloat(a.adjustment), 0));
  const body = list.length
    ? `<table class="bo-table" id="cust-history-table"><thead><tr><th>Date</th><th>Old</th><th>New</th><th>Adj</th><th>Note</th><th>By</th></tr></thead>
      <tbody>${list.map((a) => historyRow(a, sym)).join('')}</tbody></table>
      <p>Total: ${list.length} | Net: ${moneyHtml(net, sym)}</p>`
    : '<p class="bo-empty">No side payments or adjustments recorded.</p>';
  openModal(`<div class="bo-form" id="cust-history"><h3>Side Payments / Credit History</h3>
    <p>Customer: ${esc(nameText(c.name))} | Balance: ${moneyHtml(c.balance, sym)}</p>${body}
    <div class="bo-form-actions"><button type="button" class="btn" id="ch-close">Close</button></div></div>`);
  byId('ch-close')?.addEventListener('click', () => closeModal());
}

/** Administrators: sets the customer's total trades to 0, logged as an adjustment of 0. */
export async function resetCustomerTrades(id) {
  if (getCurrentUserRole() !== 'admin') return say('Only admin users can reset trade records!');
  const key = Number(id);
  const c = await findCustomer(key);
  if (!c) return say('Customer not found.');
  const sym = state.currencySymbol;
  const ok = await showRedWarning(
    `⚠️ ADMIN ACTION: Reset Total Trades Record\nCustomer: ${nameText(c.name)}\nCurrent Total Trades: ${sym}${two(c.totalTrades)}\nThis action cannot be undone.\nProceed?`,
  );
  if (!ok) return;
  const out = await rewriteCustomer(
    key,
    (current) => {
      const old = round2(safeFloat(current.totalTrades));
      const balance = round2(safeFloat(current.balance));
      const entry = {
        date: new Date().toISOString(),
        paymentDate: localDateText(),
        oldBalance: balance,
        newBalance: balance,
        adjustment: 0,
        note: `ADMIN RESET: Total Trades reset from ${sym}${two(old)} to 0`,
        editedBy: getCurrentUserDisplay(),
        type: 'trades_reset',
        source: 'customer_directory',
        paymentMethod: null,
        oldTrades: old,
        newTrades: 0,
      };
      const adj = Array.isArray(current.creditAdjustments) ? current.creditAdjustments : [];
      return { record: { ...current, totalTrades: 0, creditAdjustments: [...adj, entry] }, old };
    },
    'Trades reset',
  );
  zavToast(`✅ Total Trades reset!\nOld: ${sym}${two(out.old)}\nNew: ${sym}0.00`, 'success');
  await renderCustomers();
}
