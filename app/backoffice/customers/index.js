// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import {
  renderCustomers,
  searchCustomers,
  clearCustomerSearch,
  goToCustomersPage,
  deleteCustomer,
  updateCustomerTaxGroup,
  taxGroupOptionsHtml,
} from './customer-list.js';
import { openCustomerModal, editCustomerInfoModal } from './customer-form.js';
import { editCustomerCreditModal, viewCreditHistoryModal, resetCustomerTrades } from './credit-form.js';
import { printCustomerStatement, getLastZeroBalanceDate } from './statement-doc.js';
import { receivePaymentModal } from './receive-payment.js';

expose({
  renderCustomers,
  searchCustomers,
  clearCustomerSearch,
  goToCustomersPage,
  openCustomerModal,
  editCustomerInfoModal,
  editCustomerCreditModal,
  receivePaymentModal,
  viewCreditHistoryModal,
  printCustomerStatement,
  getLastZeroBalanceDate,
  resetCustomerTrades,
  deleteCustomer,
  updateCustomerTaxGroup,
  taxGroupOptionsHtml,
});

// What other features use of the directory.
export { renderCustomers, searchCustomers, openCustomerModal };
