// The Customer Directory screen: the list, the forms, payments and statements.
import { actionHandler, firstOf } from '../../shell/actions.js';
import {
  renderCustomers,
  searchCustomers,
  clearCustomerSearch,
  deleteCustomer,
  updateCustomerTaxGroup,
} from './customer-list.js';
import { editCustomerInfoModal, openCustomerModal } from './customer-form.js';
import { editCustomerCreditModal, viewCreditHistoryModal, resetCustomerTrades } from './credit-form.js';
import { printCustomerStatement } from './statement-doc.js';
import { receivePaymentModal } from './receive-payment.js';
import { shareStatementWhatsApp } from '../../printing/index.js';
import { state } from '../../store/state.js';

const ACTIONS = {
  info: editCustomerInfoModal,
  credit: editCustomerCreditModal,
  pay: receivePaymentModal,
  statement: printCustomerStatement,
  history: viewCreditHistoryModal,
  share: (id) => shareStatementWhatsApp(id, state.customersList.find((c) => Number(c.id) === id)?.name),
  reset: resetCustomerTrades,
  delete: deleteCustomer,
};

function onClick(event) {
  const toggle = event.target.closest?.('[data-cust-menu]');
  if (toggle) {
    const menu = toggle.closest('.zav-row-menu');
    for (const open of document.querySelectorAll('.zav-row-menu.open'))
      if (open !== menu) open.classList.remove('open');
    menu?.classList.toggle('open');
    return true;
  }
  const item = event.target.closest?.('[data-cust-act]');
  if (!item || item.disabled) return false;
  item.closest('.zav-row-menu')?.classList.remove('open');
  const act = item.dataset.custAct;
  Promise.resolve(ACTIONS[act]?.(Number(item.dataset.id))).catch((err) =>
    console.error(`Customer ${act} failed:`, err),
  );
  return true;
}

function onChange(event) {
  const select = event.target.closest?.('[data-cust-tax]');
  if (!select) return false;
  updateCustomerTaxGroup(Number(select.dataset.custTax), select.value).catch((err) => {
    console.error('Tax group not saved:', err);
    renderCustomers();
  });
  return true;
}

function onKeydown(event) {
  if (event.key !== 'Enter' || event.target.id !== 'cust-search-input') return false;
  event.preventDefault();
  searchCustomers();
  return true;
}

const CLICKS = {
  openCustomerModal: () => openCustomerModal(),
  searchCustomers: () => searchCustomers(),
  clearCustomerSearch: () => clearCustomerSearch(),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'customers',
  menu: { label: 'Customers', icon: 'fa-users' },
  roles: 'admin',
  enter: () => renderCustomers(),
  bindings: {
    click: firstOf(actionHandler('click', '#view-customers', CLICKS), onClick),
    change: onChange,
    keydown: onKeydown,
  },
};
