// The names this folder puts on window: the named operations that support
// at the console calls by name.
import { expose } from '../../lib/expose.js';
import { renderCreditNotes, goToCreditNotesPage, resetCreditNoteFilters, reprintCreditNote } from './cn-register.js';
import { zavGetCreditNotePage, zavGetCreditNotesForInvoice, zavGetCreditNotesForCustomer } from './cn-reads.js';
import { updateCNSplitTotal, setCNSplitTotal, cnSmartSplit, cnSplitFill } from './return-dialog.js';
import { zavProportionalCnTotals, zavCapCnToInvoice } from './return-math.js';
import { createCreditNoteFromInvoice, saveCreditNoteFromInvoice, openReturnFromInvoicePrompt } from './return-save.js';

expose({
  renderCreditNotes,
  zavGetCreditNotePage,
  goToCreditNotesPage,
  resetCreditNoteFilters,
  reprintCreditNote,
  zavGetCreditNotesForInvoice,
  zavGetCreditNotesForCustomer,
  createCreditNoteFromInvoice,
  zavProportionalCnTotals,
  zavCapCnToInvoice,
  updateCNSplitTotal,
  setCNSplitTotal,
  cnSmartSplit,
  cnSplitFill,
  saveCreditNoteFromInvoice,
});

// What other features use: the invoices register opens a return with it; statements read a customer's notes.
export { createCreditNoteFromInvoice, zavGetCreditNotesForInvoice, zavGetCreditNotesForCustomer };
// The registers' index passes these on to the global search.
export { renderCreditNotes, openReturnFromInvoicePrompt };
// The credit notes report exports its rows as the register does.
export { CN_CSV_HEADER, creditNoteCsvRow } from './cn-register.js';
