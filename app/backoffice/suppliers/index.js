// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import {
  renderSuppliers,
  goToSuppliersPage,
  openSupplierModal,
  editSupplierBalanceModal,
  deleteSupplier,
} from './supplier-list.js';
import { viewSupplierPurchases, renderSupplierPurchases } from './purchases.js';

expose({
  renderSuppliers,
  goToSuppliersPage,
  openSupplierModal,
  editSupplierBalanceModal,
  viewSupplierPurchases,
  renderSupplierPurchases,
  deleteSupplier,
});

// What the global search opens of the suppliers.
export { goToSuppliersPage, openSupplierModal };
