// The row actions that hand an invoice on: reprint, edit on the POS and
// reverse. Every check is made on the stored record, not on the row drawn.
import { state } from '../../store/state.js';
import { dbTx, zavIdbReq } from '../../store/db.js';
import { isAdminUser, getCurrentUserDisplay } from '../../store/current-user.js';
import { findProduct } from '../../store/promotions.js';
import { priceMode } from '../../store/pricing.js';
import { invoiceNumber, isSlimmed } from '../../lib/records.js';
import { byId, say } from '../../shell/dom.js';
import { showRedWarning } from '../../shell/confirm.js';
import { switchView } from '../../shell/views.js';
import { playSound } from '../../shell/sound.js';
import { printInvoice, slimMessage } from '../../printing/index.js';
import { pos, POS_IDS, normalizeCart, zavAfterSaleCommit } from '../../selling/index.js';
import { zavHadCredit, editTaxText } from '../invoice-flags.js';
import { zavReverseInvoiceCommit } from '../invoice-reverse.js';
import { renderInvoicesAndDrafts } from './register-view.js';

const readSale = (id) => dbTx('sales', 'readonly', (s) => s.get(Number(id)));

/** Credit notes made against invoice `id`. */
function countCreditNotes(id) {
  return dbTx('credit_notes', 'readonly', (s) =>
    s.indexNames.contains('originalInvoiceId') ? zavIdbReq(s.index('originalInvoiceId').count(Number(id))) : 0,
  );
}

/** Cart lines of a stored record: the current product of each key, else the stored one. */
export function cartLinesOf(items) {
  return (items || [])
    .filter((l) => l && l.product)
    .map((l) => ({
      product: findProduct(l.product.id, state.productsList) || l.product,
      ctn: Number(l.ctn) || 0,
      pcs: Number(l.pcs) || 0,
    }));
}

/** Prints the stored invoice again. */
export async function reprintInvoice(id) {
  const sale = await readSale(id);
  if (!sale) {
    say('Invoice not found.');
    return false;
  }
  await printInvoice(sale, sale.id);
  return true;
}

/** Opens invoice `id` on the POS in edit mode (administrators only). */
export async function editPrintedInvoice(id) {
  if (!isAdminUser()) {
    say('⛔ Access Denied: Only admin users can edit printed invoices.');
    return false;
  }
  const sale = await readSale(id);
  if (!sale) return false;
  const no = invoiceNumber(sale.id);
  if (isSlimmed(sale)) {
    say(slimMessage());
    return false;
  }
  if (sale.isReversed || sale.status === 'Reversed') {
    say(`Cannot edit invoice ${no}.\nIt has been reversed.`);
    return false;
  }
  if (zavHadCredit(sale)) {
    say(`Cannot edit invoice ${no}.\nIt was sold on credit, so it stays locked even after full payment.`);
    return false;
  }
  const notes = await countCreditNotes(sale.id);
  if (notes > 0) {
    say(
      `Cannot edit invoice ${no}.\n${notes} credit note(s) already exist for this invoice.\nDelete the credit note(s) first.`,
    );
    return false;
  }
  pos.originalInvoice = structuredClone(sale);
  const special = byId(POS_IDS.special);
  if (special) special.value = sale.specialDiscount ? String(sale.specialDiscount) : '';
  pos.activeEditingInvoiceId = sale.id;
  pos.loadedDraftId = null;
  pos.isCreditNoteMode = false;
  priceMode.isB2CMode = sale.priceMode === 'B2C';
  pos.cart = cartLinesOf(sale.items);
  pos.isEditingInvoice = true;
  pos.editInvoiceData = {
    customerId: sale.customerId ?? null,
    paymentMethod: sale.paymentMethod,
    saleType: sale.saleType,
    tenderedAmount: sale.tenderedAmount,
    tenderedMethod: sale.tenderedMethod,
  };
  normalizeCart(false);
  switchView('pos');
  say(
    `Invoice ${no} loaded for editing.\nCustomer & Payment Method PRESERVED.\nOriginal tax: ${editTaxText(sale)}.\nTax NOT locked — live settings apply.`,
  );
  return true;
}

/** Undoes invoice `id` after confirmation: stock, customer and the invoice in one commit. */
export async function reverseInvoice(id) {
  const key = Number(id);
  const no = invoiceNumber(key);
  const ok = await showRedWarning(
    `⚠️ REVERSE INVOICE\nInvoice: ${no}\nThis will restore stock, reverse profits, and adjust customer credit/trades balances.\nContinue?`,
  );
  if (!ok) return false;
  let result;
  try {
    result = await zavReverseInvoiceCommit(key, {
      user: getCurrentUserDisplay(),
      branch: state.currentBranch,
      promos: state.ltoPromos,
      products: state.productsList,
    });
  } catch (err) {
    playSound('error');
    if (err?.code === 'SLIMMED') say(slimMessage());
    else if (err?.name === 'ZavRegisterError') say(err.message);
    else {
      console.error('Reverse failed:', err);
      say(`Invoice ${no} was NOT reversed. Nothing was changed.\n${err?.message || ''}`.trim());
    }
    return false;
  }
  zavAfterSaleCommit({ prods: result.products, cust: result.customer });
  await renderInvoicesAndDrafts();
  playSound('success');
  say(`Invoice ${no} successfully reversed!`);
  return true;
}
