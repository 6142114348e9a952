// The Credit Notes Management screen: the register of saved credit notes and
// the return from an invoice.
import { actionHandler } from '../../shell/actions.js';
import { renderCreditNotes, resetCreditNoteFilters, exportCreditNotesCsv, CN_FILTER_IDS } from './cn-register.js';
import { openReturnFromInvoicePrompt } from './return-save.js';

function onChange(event) {
  if (event.target.id !== CN_FILTER_IDS.date && event.target.id !== CN_FILTER_IDS.type) return false;
  renderCreditNotes();
  return true;
}

const CLICKS = {
  openReturnFromInvoicePrompt: () => openReturnFromInvoicePrompt(),
  resetCreditNoteFilters: () => resetCreditNoteFilters(),
  exportCreditNotesCsv: () => exportCreditNotesCsv(),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'credit-notes',
  menu: { label: 'Credit Notes', icon: 'fa-rotate-left' },
  roles: 'any',
  enter: () => renderCreditNotes(),
  start: () => {
    document.getElementById(CN_FILTER_IDS.search)?.addEventListener('input', () => renderCreditNotes());
  },
  bindings: { click: actionHandler('click', '#view-credit-notes', CLICKS), change: onChange },
};
