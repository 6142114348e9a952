// The payment form against a credit invoice and the list of its payments.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { getCurrentUserDisplay } from '../../store/current-user.js';
import { esc, fmtDate, localDateText, moneyHtml, nameText } from '../../lib/text.js';
import { round2 } from '../../lib/numbers.js';
import { invoiceNumber, WALK_IN } from '../../lib/records.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { playSound } from '../../shell/sound.js';
import { zavAfterSaleCommit } from '../../selling/index.js';
import { paymentLimits, paymentRefusal, zavRecordInvoicePayment } from '../invoice-payment.js';
import { zavAccountCoverOf } from '../account-cover-read.js';
import { settledOnAccount } from '../../lib/account-cover.js';
import { renderInvoicesAndDrafts } from './register-view.js';

const money = (v) => `${esc(state.currencySymbol)}${round2(v).toFixed(2)}`;

function formHtml(sale, customer, limits, onAccount) {
  const no = invoiceNumber(sale.id);
  const who = customer ? esc(nameText(customer.name)) : WALK_IN;
  return `<h3>Receive Payment Against Invoice</h3>
<div class="inv-pay-lines">
<p>Invoice <b>${esc(no)}</b> has outstanding credit of <b>${money(limits.credit)}</b>.</p>${
    onAccount > 0 ? `<p>${money(onAccount)} of it is settled on account by the customer's earlier payments.</p>` : ''
  }
<p>Customer <b>${who}</b> has <b>${money(limits.balance)}</b> as total outstanding balance.</p>
<p>Maximum valid payment for this invoice: <b>${money(limits.largest)}</b>.</p>
</div>
<form id="receive-payment-form" class="inv-pay-form" novalidate>
<label for="pay-amount">Amount</label>
<input id="pay-amount" type="number" step="0.01" min="0" value="${esc(limits.proposed.toFixed(2))}" required>
<label for="pay-date">Payment date</label>
<input id="pay-date" type="date" value="${esc(localDateText())}">
<label for="pay-method">Method</label>
<select id="pay-method"><option value="Cash">Cash</option><option value="Digital">Digital</option></select>
<label for="pay-note">Note (optional)</label>
<input id="pay-note" type="text" maxlength="200">
<div class="inv-pay-buttons"><button type="button" class="inv-secondary" data-inv-act="close-modal">Cancel</button>
<button type="submit" class="inv-primary">Record Payment</button></div>
</form>`;
}

async function submitPayment(id) {
  const no = invoiceNumber(id);
  const raw = String(byId('pay-amount')?.value ?? '').trim();
  let result;
  try {
    result = await zavRecordInvoicePayment(
      id,
      {
        amount: raw === '' ? NaN : Number(raw),
        paymentDate: byId('pay-date')?.value || localDateText(),
        method: byId('pay-method')?.value,
        note: byId('pay-note')?.value,
      },
      { user: getCurrentUserDisplay(), symbol: state.currencySymbol },
    );
  } catch (err) {
    playSound('error');
    if (err?.name === 'ZavRegisterError') say(err.message);
    else {
      console.error('Invoice payment failed:', err);
      say(`Payment was NOT recorded. Nothing was changed.\n${err?.message || ''}`.trim());
    }
    return false; // the form stays open
  }
  zavAfterSaleCommit({ prods: [], cust: result.customer });
  closeModal();
  await renderInvoicesAndDrafts();
  playSound('success');
  say(`Payment of ${state.currencySymbol}${result.amount.toFixed(2)} recorded for Invoice ${no}.`);
  return true;
}

/** Opens the payment form for credit invoice `id`. */
export async function clearInvoiceCredit(id) {
  const sale = await dbTx('sales', 'readonly', (s) => s.get(Number(id)));
  if (!sale) return false;
  const refusal = paymentRefusal(sale);
  if (refusal) {
    say(refusal.message);
    return false;
  }
  const hasCustomer = sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== '';
  const customer = hasCustomer ? await dbTx('customers', 'readonly', (s) => s.get(sale.customerId)) : null;
  const cover = hasCustomer ? (await zavAccountCoverOf([sale])).get(Number(sale.id)) : null;
  if (settledOnAccount(cover)) {
    say(`Invoice ${invoiceNumber(sale.id)} is settled on account: the customer's payments on the account cover it.`);
    return false;
  }
  const onAccount = cover ? cover.onAccount : 0;
  openModal(formHtml(sale, customer || null, paymentLimits(sale, customer || null, onAccount), onAccount));
  zavOnSubmit('receive-payment-form', '', () => submitPayment(sale.id));
  byId('pay-amount')?.focus();
  return true;
}

const newestPaymentFirst = (a, b) => {
  const x = String(a?.recordedAt || a?.date || '');
  const y = String(b?.recordedAt || b?.date || '');
  return x < y ? 1 : x > y ? -1 : 0;
};

/** Lists the payments received against invoice `id`. */
export async function openInvoicePaymentsModal(id) {
  const sale = await dbTx('sales', 'readonly', (s) => s.get(Number(id)));
  if (!sale) return false;
  const payments = (Array.isArray(sale.sidePayments) ? sale.sidePayments : []).slice().sort(newestPaymentFirst);
  const rows = payments
    .map(
      (p) =>
        `<tr><td>${esc(fmtDate(p.date))}</td><td>${moneyHtml(p.amount, state.currencySymbol)}</td><td>${esc(p.method || '')}</td><td>${esc(p.note || '')}</td></tr>`,
    )
    .join('');
  openModal(`<h3>Invoice Payments</h3>
<p>Invoice: ${esc(invoiceNumber(sale.id))} | Status: ${esc(sale.status || 'Paid')}</p>
<table class="inv-table inv-payments"><thead><tr><th>Date</th><th>Amount</th><th>Method</th><th>Note</th></tr></thead>
<tbody>${rows || '<tr><td colspan="4">No payments recorded.</td></tr>'}</tbody></table>
<div class="inv-pay-buttons"><button type="button" class="inv-secondary" data-inv-act="close-modal">Close</button></div>`);
  return true;
}
