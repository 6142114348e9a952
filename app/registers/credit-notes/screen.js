// The Credit Notes Management screen: the register of saved credit notes and
// the return from an invoice.
import { renderCreditNotes, exportCreditNotesCsv, CN_FILTER_IDS } from './cn-register.js';

function onClick(event) {
  if (!event.target.closest?.('#cn-export-csv')) return false;
  exportCreditNotesCsv();
  return true;
}

function onChange(event) {
  if (event.target.id !== CN_FILTER_IDS.date && event.target.id !== CN_FILTER_IDS.type) return false;
  renderCreditNotes();
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'credit-notes',
  menu: { label: 'Credit Notes', icon: 'fa-rotate-left' },
  roles: 'any',
  enter: () => renderCreditNotes(),
  start: () => {
    document.getElementById(CN_FILTER_IDS.search)?.addEventListener('input', () => renderCreditNotes());
  },
  bindings: { change: onChange, click: onClick },
};
