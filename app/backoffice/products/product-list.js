// The "Product Catalog" table: search, stock filter, newest first, paged.
// Deleting moves the whole record into the recycle bin in one transaction.

import { state } from '../../store/state.js';
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { getNearestExpiry } from '../../store/batches.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { localDay } from '../../store/promotions.js';
import { sellingPrices } from '../../store/pricing.js';
import { esc, fmtDate, moneyHtml, nameText } from '../../lib/text.js';
import { formatCtnPcs, moneyValue, piecesPerCarton, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { showRedWarning } from '../../shell/confirm.js';
import { refreshAllData } from '../settings/index.js';
import { populateCategoryFilter } from '../../selling/index.js';
import { filterProducts } from './product-record.js';

export const LIST_IDS = Object.freeze({
  search: 'prod-search-input',
  stock: 'prod-filter-stock',
  table: 'table-products',
  pager: 'products-pagination-controls',
});
const COLS = 10;

let page = 1;
let loadSeq = 0;

/** An expiry date: red when past, amber otherwise, a dash when none. */
export function expiryHtml(expiry, now = new Date()) {
  if (!expiry) return '-';
  const day = localDay(expiry);
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  const cls = day && day < today ? 'bo-expired' : 'bo-expiring';
  return `<span class="${cls}">${esc(fmtDate(expiry))}</span>`;
}

// Prices are kept per piece; the list shows them per carton.
const perCarton = (value, ppc) => {
  const n = moneyValue(value);
  return moneyHtml(n === null ? value : n * ppc); // missing reads 0, broken shows its mark
};

function codeText(p) {
  const codes = Array.isArray(p.barcodes) ? p.barcodes.filter(Boolean) : [];
  const main = p.barcode || codes[0] || p.sku || '-';
  return codes.length > 1 ? `${main} +${codes.length - 1}` : main;
}

function rowHtml(p) {
  const ppc = piecesPerCarton(p);
  const sym = state.currencySymbol;
  const low = safeFloat(p.stock) <= safeFloat(p.minStock ?? 5);
  const sells = sellingPrices(p);
  return `<tr data-product-id="${Number(p.id)}">
    <td>${esc(nameText(p.name))}</td>
    <td>${esc(p.brand || '-')} / ${esc(p.category || '-')}</td>
    <td>${esc(p.supplierName || 'N/A')}</td>
    <td>${esc(codeText(p))}</td>
    <td>${perCarton(p.costPrice, ppc)}</td>
    <td>${perCarton(p.basePricePiece, ppc)}</td>
    <td>Ctn: ${moneyHtml(sells.carton, sym)} | Pcs: ${moneyHtml(sells.piece, sym)}</td>
    <td><span class="bo-badge ${low ? 'bo-badge-red' : 'bo-badge-green'}">${esc(formatCtnPcs(p.stock, ppc))}</span></td>
    <td>${expiryHtml(getNearestExpiry(p))}</td>
    <td class="bo-actions">
      <button type="button" class="icon-btn" data-edit-product="${Number(p.id)}" title="Edit" aria-label="Edit"><i class="fa-solid fa-pen"></i></button>
      <button type="button" class="icon-btn bo-danger" data-delete-product="${Number(p.id)}" title="Delete" aria-label="Delete"><i class="fa-solid fa-trash"></i></button>
    </td></tr>`;
}

/** Redraws the list. */
export async function renderProducts() {
  const seq = ++loadSeq;
  zavSearchStart('Searching products...');
  try {
    await refreshAllData();
    populateCategoryFilter();
    if (seq !== loadSeq) return;
    const rows = filterProducts(state.productsList, byId(LIST_IDS.search)?.value, byId(LIST_IDS.stock)?.value);
    page = renderPagedTable({
      table: LIST_IDS.table,
      pager: LIST_IDS.pager,
      rows,
      page,
      rowHtml,
      cols: COLS,
      empty: 'No products found',
      onPage: goToProductsPage,
      // Rows hold only text and buttons: unchanged ones stay across keystrokes.
      keep: true,
    });
  } finally {
    zavSearchDone();
  }
}

/** Shows page `n` of the list. */
export function goToProductsPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderProducts();
}

/** A new search starts on page 1. */
export function searchProducts() {
  page = 1;
  return renderProducts();
}

/** Moves a product into the recycle bin after asking. */
export async function deleteProduct(id) {
  if (getCurrentUserRole() !== 'admin') {
    say('⛔ Access Denied: only administrators can change the catalogue.');
    return;
  }
  const key = Number(id);
  if (!(await showRedWarning('⚠️ REMOVE PRODUCT\nThis product will be moved to the trash bin.\nContinue?'))) return;
  const moved = await zavCommit(
    ['products', 'trash'],
    async (tx) => {
      const products = tx.objectStore('products');
      const record = await zavIdbReq(products.get(key));
      if (!record) return false;
      await zavIdbReq(
        tx.objectStore('trash').add({
          type: 'products',
          data: record,
          deletedAt: new Date().toISOString(),
          deletedBy: getCurrentUserDisplay(),
        }),
      );
      await zavIdbReq(products.delete(key));
      return true;
    },
    { label: 'Product removal' },
  );
  if (!moved) say('Product not found.');
  await renderProducts();
}
