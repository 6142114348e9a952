// The Invoices & Drafts screen: pending drafts and the printed invoices,
// with the row actions. Both roles open it; editing checks for an admin.
import { closeModal } from '../../shell/modal.js';
import { SHELL_CONTROLS } from '../../shell/bindings.js';
import { actionHandler, firstOf } from '../../shell/actions.js';
import { shareInvoiceWhatsApp } from '../../printing/index.js';
import { createCreditNoteFromInvoice } from '../credit-notes/index.js';
import { renderInvoicesAndDrafts, resetInvoiceFilters } from './register-view.js';
import { loadDraftToCart, deleteDraft } from './drafts.js';
import { editPrintedInvoice, reprintInvoice, reverseInvoice } from './invoice-actions.js';
import { clearInvoiceCredit, openInvoicePaymentsModal } from './payment-modal.js';
import { exportInvoicesCsv } from './register-csv.js';

const ACTIONS = {
  load: loadDraftToCart,
  'delete-draft': deleteDraft,
  edit: editPrintedInvoice,
  print: reprintInvoice,
  payments: openInvoicePaymentsModal,
  clear: clearInvoiceCredit,
  share: shareInvoiceWhatsApp,
  creditNote: createCreditNoteFromInvoice,
  reverse: reverseInvoice,
};

// Only one row menu is open at a time.
function toggleMenu(button) {
  const holder = button.closest('.' + SHELL_CONTROLS.rowMenu);
  if (!holder) return;
  const opening = !holder.classList.contains('open');
  for (const open of document.querySelectorAll(`#view-invoices .${SHELL_CONTROLS.rowMenu}.open`)) {
    open.classList.remove('open');
  }
  holder.classList.toggle('open', opening);
}

function onClick(event) {
  const button = event.target.closest('[data-inv-act]');
  if (!button || button.disabled) return false;
  const act = button.dataset.invAct;
  if (act === 'close-modal') {
    closeModal();
    return true;
  }
  if (act === 'more') {
    toggleMenu(button);
    return true;
  }
  const run = ACTIONS[act];
  if (!run) return false;
  button.closest('.' + SHELL_CONTROLS.rowMenu)?.classList.remove('open');
  Promise.resolve(run(Number(button.dataset.id))).catch((err) => console.error(`Invoice action ${act} failed:`, err));
  return true;
}

function onKeyDown(event) {
  if (event.key !== 'Enter' || event.target.id !== 'invoice-search-input') return false;
  event.preventDefault();
  renderInvoicesAndDrafts();
  return true;
}

const SCOPE = '#view-invoices';
const FILTERS = {
  renderInvoicesAndDrafts: () => renderInvoicesAndDrafts(),
  resetInvoiceFilters: () => resetInvoiceFilters(),
  exportInvoicesCsv: () => exportInvoicesCsv(),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'invoices',
  menu: { label: 'Invoices & Drafts', icon: 'fa-file-invoice' },
  roles: 'any',
  enter: () => renderInvoicesAndDrafts(),
  bindings: {
    click: firstOf(actionHandler('click', SCOPE, FILTERS), onClick),
    change: actionHandler('change', SCOPE, FILTERS),
    keydown: onKeyDown,
  },
};
