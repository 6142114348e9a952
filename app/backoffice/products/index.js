// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { renderProducts, goToProductsPage, searchProducts, deleteProduct, expiryHtml } from './product-list.js';
import { openProductModal, editProduct, calcPieceRates } from './product-form.js';
import {
  zavBcAdd,
  zavBcRemove,
  zavBcCommit,
  zavBcRender,
  zavScanBarcodeField,
  zavScanFieldTap,
} from './barcode-chips.js';

// zavBcAll and zavBcHas (a product's barcodes) come from the selling folder.
expose({
  renderProducts,
  goToProductsPage,
  searchProducts,
  deleteProduct,
  openProductModal,
  editProduct,
  calcPieceRates,
  zavBcAdd,
  zavBcRemove,
  zavBcCommit,
  zavBcRender,
  zavScanBarcodeField,
  zavScanFieldTap,
});

// What other features use of the catalogue.
export { renderProducts, expiryHtml, searchProducts, openProductModal };
