// The Suppliers screen: the list, the hand-kept balance and purchase history.
import { actionHandler, firstOf } from '../../shell/actions.js';
import { renderSuppliers, editSupplierBalanceModal, deleteSupplier, openSupplierModal } from './supplier-list.js';
import { viewSupplierPurchases } from './purchases.js';

const ACTIONS = { balance: editSupplierBalanceModal, purchases: viewSupplierPurchases, delete: deleteSupplier };

function onClick(event) {
  const toggle = event.target.closest?.('[data-supp-menu]');
  if (toggle) {
    toggle.closest('.zav-row-menu')?.classList.toggle('open');
    return true;
  }
  const item = event.target.closest?.('[data-supp-act]');
  if (!item) return false;
  item.closest('.zav-row-menu')?.classList.remove('open');
  const act = item.dataset.suppAct;
  Promise.resolve(ACTIONS[act]?.(Number(item.dataset.id))).catch((err) =>
    console.error(`Supplier ${act} failed:`, err),
  );
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'suppliers',
  menu: { label: 'Suppliers', icon: 'fa-truck' },
  roles: 'admin',
  enter: () => renderSuppliers(),
  bindings: {
    click: firstOf(
      actionHandler('click', '#view-suppliers', { openSupplierModal: () => openSupplierModal() }),
      onClick,
    ),
  },
};
