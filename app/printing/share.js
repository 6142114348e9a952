// Sharing an invoice, a credit note or a customer's statement as a WhatsApp
// text. A failure while preparing sends the one-line text instead.

import { state } from '../store/state.js';
import { dbTx } from '../store/db.js';
import { zavCursorEach, zavLoadCustomerSales } from '../store/db-read.js';
import { isSlimmed } from '../lib/records.js';
import {
  invoiceShareText,
  creditNoteShareText,
  statementShareText,
  shortInvoiceText,
  shortCreditNoteText,
  shortStatementText,
} from '../lib/share-texts.js';
import { say } from '../shell/dom.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { openWhatsAppLink } from './whatsapp.js';
import { slimMessage } from './invoice-doc.js';

const read = (store, key) => dbTx(store, 'readonly', (s) => s.get(Number(key)));
const ctx = () => ({ title: state.currentBusinessTitle, symbol: state.currencySymbol });

async function customerOf(id) {
  if (id === null || id === undefined || id === '') return null;
  try {
    return (await read('customers', id)) || null;
  } catch {
    return null;
  }
}

// Runs `build` under the loader; on failure (other than an abort) logs,
// then sends the short text read again from the store.
async function share(loaderText, logText, build, fallback) {
  let text;
  showLoader(loaderText);
  try {
    text = await build();
  } catch (err) {
    hideLoader();
    if (err?.name === 'AbortError') return false;
    console.error(logText, err);
    try {
      text = await fallback();
    } catch {
      return false;
    }
  }
  hideLoader();
  if (!text) return false;
  openWhatsAppLink(text);
  return true;
}

export function shareInvoiceWhatsApp(invoiceId) {
  return share(
    'Preparing Invoice...',
    'Share invoice error:',
    async () => {
      const inv = await read('sales', invoiceId);
      if (!inv) {
        say('Invoice not found.');
        return null;
      }
      if (isSlimmed(inv)) {
        say(slimMessage());
        return null;
      }
      return invoiceShareText(inv, { ...ctx(), customer: await customerOf(inv.customerId) });
    },
    async () => {
      const inv = await read('sales', invoiceId);
      return inv ? shortInvoiceText(inv, state.currentBusinessTitle, state.currencySymbol) : null;
    },
  );
}

export function shareCreditNoteWhatsApp(creditNoteId) {
  return share(
    'Preparing Credit Note...',
    'Share CN error:',
    async () => {
      const cn = await read('credit_notes', creditNoteId);
      if (!cn) {
        say('Credit Note not found.');
        return null;
      }
      return creditNoteShareText(cn, { ...ctx(), customer: await customerOf(cn.customerId) });
    },
    async () => {
      const cn = await read('credit_notes', creditNoteId);
      return cn ? shortCreditNoteText(cn, state.currentBusinessTitle, state.currencySymbol) : null;
    },
  );
}

export function shareStatementWhatsApp(customerId, customerName) {
  return share(
    'Preparing Statement...',
    'Share statement error:',
    async () => {
      const c = await read('customers', customerId);
      if (!c) {
        say('Customer not found.');
        return null;
      }
      const key = Number(customerId);
      const invoices = (await zavLoadCustomerSales(key)).filter((i) => !i.isReversed && i.status !== 'Reversed');
      const notes = [];
      await zavCursorEach('credit_notes', 'customerId', { eq: key }, (cn) => {
        notes.push(cn);
      });
      return statementShareText(c, {
        ...ctx(),
        name: customerName ?? c.name ?? '',
        invoiceCount: invoices.length,
        creditNotes: notes,
        today: new Date(),
      });
    },
    async () => {
      const c = await read('customers', customerId);
      return c
        ? shortStatementText(c, customerName ?? c.name ?? '', state.currentBusinessTitle, state.currencySymbol)
        : null;
    },
  );
}
