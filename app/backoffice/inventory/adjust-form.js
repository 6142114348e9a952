// The "Stock Adjustment / Restock" form: product and supplier lists, the
// quantity in cartons and pieces, the batch expiry; submit through the save
// guard into the one-transaction commit.

import { state } from '../../store/state.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { esc, nameText } from '../../lib/text.js';
import { formatCtnPcs, formatQtyNumber, piecesPerCarton } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { makeSearchableDropdown } from '../../shell/searchable-dropdown.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { renderProducts } from '../products/index.js';
import { readAdjustment, commitStockAdjustment, StockAdjustError } from './stock-adjust.js';
import { loadInventoryLogs } from './stock-log.js';

const FORM_ID = 'stock-adjust-form';
const RATE_HINT = 'Select a product to see conversion rate (e.g., 1 Carton = X Pieces)';
const ACCESS_DENIED = '⛔ Access Denied: only administrators can adjust stock.';

const productLabel = (p) => `${nameText(p.name)} (Cur: ${formatCtnPcs(p.stock, piecesPerCarton(p))})`;

function formHtml() {
  return `<form id="${FORM_ID}" class="bo-form inv-form" autocomplete="off" novalidate>
  <h3><i class="fa-solid fa-dolly" aria-hidden="true"></i> Stock Adjustment / Restock Engine</h3>
  <label for="adj-product-search">Product</label>
  <div class="zav-dd">
    <input type="text" id="adj-product-search" placeholder="Search product by name, barcode or SKU">
    <input type="hidden" id="adj-product">
    <div id="adj-product-list" class="dd-list" role="listbox"></div>
  </div>
  <div id="adj-rate" class="inv-hint">${esc(RATE_HINT)}</div>
  <label for="adj-supp-search">Incoming Source (Supplier / Vendor)</label>
  <div class="zav-dd">
    <input type="text" id="adj-supp-search" placeholder="Search or type a supplier">
    <input type="hidden" id="adj-supplier">
    <div id="adj-supp-list" class="dd-list" role="listbox"></div>
  </div>
  <label for="adj-type">Adjustment Type</label>
  <select id="adj-type">
    <option value="ADD">Add Stock / Restock (+)</option>
    <option value="SUBTRACT">Subtract / Damage (-)</option>
  </select>
  <div class="inv-qty">
    <label>Cartons <input type="number" id="adj-ctn" value="0" min="0" step="0.25"></label>
    <label>Pieces <input type="number" id="adj-pcs" value="0" min="0" step="0.25"></label>
  </div>
  <label for="adj-expiry">Batch Expiry Date (Optional — for FEFO auto-selling &amp; alerts)</label>
  <input type="date" id="adj-expiry">
  <div class="inv-hint">System will automatically sell OLD / earliest-expiring stock FIRST (FEFO). Alerts appear on Dashboard when expiry is within 30 days.</div>
  <div class="bo-form-actions">
    <button type="button" class="btn btn-secondary" id="adj-cancel">Cancel</button>
    <button type="submit" class="btn">Update Stock</button>
  </div>
</form>`;
}

function showRate(product) {
  const el = byId('adj-rate');
  if (!el) return;
  el.textContent = product
    ? `Conversion Rate: 1 Carton = ${piecesPerCarton(product)} Pieces | Current Stock: ${formatCtnPcs(product.stock, piecesPerCarton(product))}`
    : RATE_HINT;
}

function doneMessage(product, req, pieces) {
  const added = req.type === 'ADD';
  return [
    '✅ Stock Updated Successfully!',
    `Product: ${nameText(product.name)}`,
    `Action: ${added ? 'Added' : 'Subtracted'} ${formatQtyNumber(req.cartons)} Carton(s) and ${formatQtyNumber(req.pieces)} Piece(s)`,
    `Total Pieces ${added ? 'Added' : 'Removed'}: ${formatQtyNumber(pieces)}`,
    `Batch Expiry: ${req.expiry || 'Not set'}`,
    `New Total Stock: ${formatCtnPcs(product.stock, piecesPerCarton(product))}`,
  ].join('\n');
}

async function submit() {
  if (getCurrentUserRole() !== 'admin') {
    say(ACCESS_DENIED);
    return;
  }
  let req;
  try {
    req = readAdjustment({
      productId: byId('adj-product').value,
      type: byId('adj-type').value,
      cartons: byId('adj-ctn').value,
      pieces: byId('adj-pcs').value,
      expiry: byId('adj-expiry').value,
      supplier: supplierName(),
    });
  } catch (err) {
    if (!(err instanceof StockAdjustError)) throw err;
    playSound('error');
    say(err.message);
    return;
  }
  let out;
  try {
    out = await commitStockAdjustment(req, {
      branch: state.currentBranch,
      user: getCurrentUserDisplay(),
    });
  } catch (err) {
    if (!(err instanceof StockAdjustError)) throw err;
    playSound('error');
    say(err.message);
    return;
  }
  closeModal();
  await refreshAllData();
  await Promise.all([renderProducts(), loadInventoryLogs()]);
  say(doneMessage(out.product, req, out.pieces));
}

// The chosen supplier's name, else the typed text (the commit makes "N/A" of nothing).
function supplierName() {
  const id = byId('adj-supplier').value;
  const chosen = id !== '' ? (state.suppliersList || []).find((s) => String(s.id) === id) : null;
  return chosen ? chosen.name : byId('adj-supp-search').value;
}

/** Opens the adjustment form. */
export async function openStockAdjustModal() {
  if (getCurrentUserRole() !== 'admin') {
    say(ACCESS_DENIED);
    return;
  }
  await refreshAllData();
  openModal(formHtml());
  makeSearchableDropdown({
    input: 'adj-product-search',
    hidden: 'adj-product',
    list: 'adj-product-list',
    items: () => state.productsList || [],
    display: productLabel,
    matchText: (p) => String(p.name ?? ''),
    openOnFocus: true,
    enterPicksOnly: true,
    onSelect: (p) => showRate(p),
    onInput: () => showRate(null),
  });
  makeSearchableDropdown({
    input: 'adj-supp-search',
    hidden: 'adj-supplier',
    list: 'adj-supp-list',
    items: () => state.suppliersList || [],
    display: (s) => String(s.name ?? ''),
    openOnFocus: true,
  });
  byId('adj-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit(FORM_ID, null, submit);
  byId('adj-product-search')?.focus();
}
