// Saving the return from an invoice: checks, the confirmation, pricing with
// fresh earlier notes, and the one-transaction commit.

import { state } from '../../store/state.js';
import { dbTx, isFallbackMode } from '../../store/db.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { invoiceNumber } from '../../lib/records.js';
import { refundRefusal } from '../../lib/invoice-money.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { showRedWarning } from '../../shell/confirm.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { playSound } from '../../shell/sound.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { getCurrentUserDisplay, getCurrentUserRole } from '../../auth/session.js';
import { printCreditNote } from '../../printing/index.js';
import { zavCommitCreditNote, zavNextCreditNoteNumber } from '../../selling/index.js';
import { ret, loadReturn, openReturnDialog, closeReturnDialog, readSplit, typedPieces } from './return-dialog.js';
import { returnedLines, priceReturn, returnPlan, returnRecord, settlementOf } from './return-math.js';
import { renderCreditNotes } from './cn-register.js';
import { renderInvoicesAndDrafts } from '../invoices/register-view.js';

const hasId = (id) => id !== null && id !== undefined && id !== '';
const sym = () => state.currencySymbol;
const m = (v) => `${sym()} ${round2(v).toFixed(2)}`.trim();

/** Opens the return dialog for invoice `invoiceId`. */
export function createCreditNoteFromInvoice(invoiceId) {
  return openReturnDialog(invoiceId, saveCreditNoteFromInvoice);
}

function stop(message, sound) {
  hideLoader();
  if (sound) playSound('error');
  say(message);
}

/** Saves the open return once, however often the button is pressed. */
export function saveCreditNoteFromInvoice(invoiceId, button) {
  return zavSingleRun(`save-cn-${invoiceId}`, button, () => saveReturn(invoiceId));
}

async function saveReturn(invoiceId) {
  const r = ret.open;
  if (!r || Number(r.invoice.id) !== Number(invoiceId)) return undefined;
  const invoice = await dbTx('sales', 'readonly', (s) => s.get(Number(invoiceId)));
  if (!invoice) return stop('Invoice not found.');
  const lines = returnedLines(r.offered, typedPieces());
  if (!lines.length) return stop('Please enter at least one quantity to credit.');
  const split = readSplit();
  const cust = hasId(invoice.customerId);
  if (split.credit > 0 && !cust) return stop('⚠️ Cannot allocate to Credit — no customer on this invoice.');
  if (split.credit > 0) {
    const c = await dbTx('customers', 'readonly', (s) => s.get(Number(invoice.customerId)));
    const owed = round2(safeFloat(c?.balance));
    if (split.credit > owed + 0.009) {
      return stop(
        `🚫 CREDIT SETTLEMENT BLOCKED\nThe Credit Reduce amount (${m(split.credit)}) is higher than this customer's outstanding credit (${m(owed)}).\nAllocate the excess to Cash refund or Digital refund, or reduce the Credit amount to ${m(owed)} or less.`,
        true,
      );
    }
  }
  const refused = refundRefusal(split.cash + split.digital, r.limits.refundLeft, sym(), r.limits.invoiceNo);
  if (refused) return stop(refused, true);
  const settlement = settlementOf(split);
  const who = cust ? `CUST-${invoice.customerId}` : 'Walk-in';
  const q =
    `⚠️ CONFIRM CREDIT NOTE CREATION\n\nOriginal Invoice: ${invoiceNumber(invoice.id)}\nCustomer: ${who}\nItems: ${lines.length}\n` +
    `Settlement: Cash ${sym()}${split.cash.toFixed(2)} | Digital ${sym()}${split.digital.toFixed(2)} | Credit ${sym()}${split.credit.toFixed(2)}\n\n` +
    'Effects:\n• Stock will INCREASE (products returned)\n• Sales will DECREASE\n' +
    (cust && settlement === 'Credit' ? '• Customer credit will DECREASE\n' : '') +
    '\nProceed?';
  if (!(await showRedWarning(q))) return undefined;
  showLoader('Creating Credit Note...');
  try {
    // Fresh earlier notes: another page may have credited this invoice since the dialog opened.
    const fresh = await loadReturn(invoice.id);
    if (fresh.message) return stop(fresh.message, true);
    // A refund saved from another page meanwhile lowers what may still be refunded.
    const late = refundRefusal(split.cash + split.digital, fresh.limits.refundLeft, sym(), fresh.limits.invoiceNo);
    if (late) return stop(late, true);
    const number = await zavNextCreditNoteNumber();
    const { totals } = priceReturn(invoice, lines, fresh.remainingValue);
    if (split.cash + split.digital + split.credit > totals.total + 0.01) {
      return stop(`⚠️ Settlement amounts exceed the Credit Note value of ${m(totals.total)}. Please adjust.`);
    }
    const { plan, free } = returnPlan(invoice, lines, r.offered, number, split);
    const now = new Date();
    const user = getCurrentUserDisplay();
    const w = {
      branch: state.currentBranch,
      businessTitle: state.currentBusinessTitle,
      user,
      role: getCurrentUserRole(),
    };
    const record = returnRecord(invoice, lines, totals, split, free, w, now);
    const key = await zavCommitCreditNote(plan, record, { now, who: w });
    hideLoader();
    playSound('credit-note');
    closeReturnDialog();
    Promise.resolve(printCreditNote({ ...record, id: key }, key)).catch((err) =>
      console.error('Printing the credit note failed:', err),
    );
    renderCreditNotes();
    // The invoice's row shows its new credit note status.
    Promise.resolve(renderInvoicesAndDrafts()).catch((err) => console.error('Invoices redraw failed:', err));
    say(`✅ Credit Note ${number} created successfully!\nStock restored, sales reversed.`);
    return key;
  } catch (err) {
    console.error('Credit Note creation failed:', err);
    const how = isFallbackMode()
      ? 'Please check your data.'
      : 'Nothing was saved: stock, customer credit and credit note are untouched.';
    stop(`Credit Note creation failed.\n${how}\n${err && err.message ? err.message : err}`, true);
    return undefined;
  }
}

/** "Return from Invoice": asks for the invoice number, then opens its return. */
export function openReturnFromInvoicePrompt() {
  openModal(`<form class="cn-return" id="cn-invoice-pick">
    <h2>Return from Invoice</h2>
    <label>Invoice number <input type="text" id="cn-invoice-number" placeholder="ZAV-123" autocomplete="off" required></label>
    <div id="cn-pick-error" class="cn-error" role="alert"></div>
    <div class="cn-actions"><button type="button" class="btn btn-secondary" data-cn-pick="cancel">Cancel</button>
      <button type="submit" class="btn">Open Invoice</button></div></form>`);
  const form = byId('cn-invoice-pick');
  form.querySelector('[data-cn-pick="cancel"]').addEventListener('click', () => closeModal());
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    const raw = String(byId('cn-invoice-number').value).trim();
    const mm = /^(?:zav-)?(\d+)$/i.exec(raw);
    if (!mm) {
      byId('cn-pick-error').textContent = 'Enter an invoice number such as ZAV-123.';
      return;
    }
    await createCreditNoteFromInvoice(Number(mm[1]));
  });
  byId('cn-invoice-number').focus();
}
