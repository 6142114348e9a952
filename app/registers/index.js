// The names this folder puts on window: the named operations that support
// at the console calls by name.
import { expose } from '../lib/expose.js';
import { zavIndexPage } from '../store/db-page.js';
import { zavGetInvoiceHistoryPage, zavScanLimitNotice, ZAV_SEARCH_SCAN_LIMIT } from './invoice-query.js';
import { renderInvoicesAndDrafts, goToInvoicePage, resetInvoiceFilters } from './invoices/register-view.js';
import { loadDraftToCart, deleteDraft } from './invoices/drafts.js';
import { editPrintedInvoice, reprintInvoice, reverseInvoice } from './invoices/invoice-actions.js';
import { clearInvoiceCredit, openInvoicePaymentsModal } from './invoices/payment-modal.js';
import { hasActiveCredit, zavHadCredit } from './invoice-flags.js';

expose({
  renderInvoicesAndDrafts,
  zavGetInvoiceHistoryPage,
  zavIndexPage,
  zavScanLimitNotice,
  ZAV_SEARCH_SCAN_LIMIT,
  goToInvoicePage,
  resetInvoiceFilters,
  loadDraftToCart,
  deleteDraft,
  editPrintedInvoice,
  reprintInvoice,
  reverseInvoice,
  clearInvoiceCredit,
  openInvoicePaymentsModal,
  hasActiveCredit,
  zavHadCredit,
});

// What other features use of the registers (the credit notes register pages the same way).
export { zavIndexPage, zavScanLimitNotice, renderInvoicesAndDrafts };
// The global search opens the credit notes register and its return form.
export {
  renderCreditNotes,
  openReturnFromInvoicePrompt,
  CN_CSV_HEADER,
  creditNoteCsvRow,
} from './credit-notes/index.js';
// Cancelling a self order reverses its invoice the one way an invoice is reversed.
export { zavReverseInvoiceCommit } from './invoice-reverse.js';
