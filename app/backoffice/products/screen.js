// The Product Catalog screen: the list and the product form.
import { actionHandler, firstOf } from '../../shell/actions.js';
import { renderProducts, deleteProduct, searchProducts } from './product-list.js';
import { editProduct, openProductModal } from './product-form.js';

function onClick(event) {
  const edit = event.target.closest?.('[data-edit-product]');
  if (edit) {
    editProduct(Number(edit.dataset.editProduct)).catch((err) => console.error('Opening the product failed:', err));
    return true;
  }
  const remove = event.target.closest?.('[data-delete-product]');
  if (remove) {
    deleteProduct(Number(remove.dataset.deleteProduct)).catch((err) =>
      console.error('Removing the product failed:', err),
    );
    return true;
  }
  return false;
}

const SCOPE = '#view-products';
const SEARCH = { searchProducts: () => searchProducts() };

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'products',
  menu: { label: 'Products', icon: 'fa-box' },
  roles: 'admin',
  enter: () => renderProducts(),
  bindings: {
    click: firstOf(actionHandler('click', SCOPE, { openProductModal: () => openProductModal() }), onClick),
    change: actionHandler('change', SCOPE, SEARCH),
    input: actionHandler('input', SCOPE, SEARCH),
  },
};
