// The product form: opened empty or with a product, prices typed per carton,
// several barcodes, the supplier list; saved through the save guard.

import { state } from '../../store/state.js';
import { dbTx, zavCommit, zavIdbReq } from '../../store/db.js';
import { getCurrentUserRole } from '../../store/current-user.js';
import { esc } from '../../lib/text.js';
import { createSupplier, supplierNamed } from '../../lib/records.js';
import { formatMoney, piecesPerCarton, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { makeSearchableDropdown } from '../../shell/searchable-dropdown.js';
import { showRedWarning } from '../../shell/confirm.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { zavBcLoad, zavBcCommit, zavBcFormCodes, bindBarcodeField, zavScanBarcodeField } from './barcode-chips.js';
import {
  checkProductForm,
  buildProductRecord,
  findDuplicateCode,
  perPieceText,
  chargedPrices,
  CHARGED_HINT,
  ProductFormError,
} from './product-record.js';
import { renderProducts } from './product-list.js';

const FORM_ID = 'product-form';
export const SAVED_MSG = '✅ Product saved successfully';
export const ACCESS_DENIED = '⛔ Access Denied: only administrators can change the catalogue.';
const B2C_HINT = 'Added to the desired price in B2C mode only. Desired + addition cannot exceed the Base price.';

let editing = null; // the product as loaded when the form opened, or null

const num = (n) => {
  const v = safeFloat(n);
  return v ? String(Math.round(v * 1e6) / 1e6) : '';
};

function field(id, label, val, extra = '') {
  return `<div class="bo-field"><label for="${id}">${label}</label><input id="${id}" type="text" value="${esc(val)}" ${extra}></div>`;
}
const money = (id, label, val) => field(id, label, val, 'inputmode="decimal" placeholder="0.00"');

function formHtml(p) {
  const ppc = p ? piecesPerCarton(p) : 1;
  const carton = (perPiece) => (p ? num(safeFloat(perPiece) * ppc) : '');
  return `<form id="${FORM_ID}" class="bo-form prod-form" autocomplete="off" novalidate>
  <h3>${p ? 'Edit Product' : 'Add New Product'}</h3>
  <fieldset><legend>Product Identity</legend>
    ${field('p-name', 'Product Name (English)', p?.name ?? '', 'required')}
    <div class="bo-row">${field('p-brand', 'Brand', p?.brand ?? '')}${field('p-cat', 'Category', p?.category ?? '')}</div>
    <div class="bo-field"><label for="p-supp-search">Supplier / Vendor</label>
      <div class="zav-dd"><input type="text" id="p-supp-search" value="${esc(p && p.supplierName !== 'N/A' ? p.supplierName : '')}" placeholder="Search supplier or type a name">
      <input type="hidden" id="p-supplier" value="${esc(p?.supplierId ?? '')}"><div id="p-supp-list" class="dd-list" role="listbox"></div></div></div>
    <div class="bo-field"><label for="p-barcode">Barcode (for Scanner)</label>
      <div class="p-bc-row"><input type="text" id="p-barcode" placeholder="Type or scan, then Enter">
      <button type="button" class="btn btn-secondary" id="p-bc-camera" title="Scan with the camera" aria-label="Scan with the camera"><i class="fa-solid fa-camera" aria-hidden="true"></i></button></div>
      <div id="p-bc-chips" class="p-chips"></div></div>
    ${field('p-sku', 'SKU', p?.sku ?? '')}
  </fieldset>
  <fieldset><legend>Packaging &amp; Stock Alert</legend>
    <div class="bo-row">${field('p-ppc', 'Pieces per Carton', ppc, 'inputmode="numeric"')}
    ${field('p-min', 'Min Stock Alert Level (Total Pieces)', p ? (p.minStock ?? 5) : 5, 'inputmode="numeric"')}</div>
  </fieldset>
  <fieldset><legend>Cost Price (Purchase)</legend>
    <div class="bo-row">${money('p-cost-ctn', 'Cost Price / Carton', carton(p?.costPrice))}
    <div class="bo-field"><label for="p-cost-pcs">Cost Price / Piece</label><input id="p-cost-pcs" type="text" readonly tabindex="-1">
      <small>Auto-calculated = Cost/Carton ÷ Pieces per Carton</small></div></div>
  </fieldset>
  <fieldset><legend>Base Selling Price</legend>
    <div class="bo-row">${money('p-base-ctn', 'Base Selling Price / Carton', carton(p?.basePricePiece))}
    <div class="bo-field"><label for="p-base-pcs">Base Price / Piece</label><input id="p-base-pcs" type="text" readonly tabindex="-1">
      <small>Auto-calculated = Base/Carton ÷ Pieces per Carton</small></div></div>
  </fieldset>
  <fieldset><legend>Desired Selling Price (Final)</legend>
    <div class="bo-row">${money('p-des-ctn', 'Desired Selling Price / Carton', num(p?.desiredPriceCarton))}
    ${money('p-des-pcs', 'Desired Selling Price / Piece', num(p?.desiredPricePiece))}</div>
    <small>${esc(CHARGED_HINT)}</small>
    <p id="p-charged" class="p-charged" aria-live="polite"></p>
  </fieldset>
  <fieldset><legend>B2C Addition (Optional)</legend>
    <div class="bo-row">${money('p-b2c-ctn', 'B2C Addition / Carton', num(p?.b2cAddCtn))}
    ${money('p-b2c-pcs', 'B2C Addition / Piece', num(p?.b2cAddPcs))}</div>
    <small>${esc(B2C_HINT)}</small>
  </fieldset>
  <div class="bo-form-actions">
    <button type="button" class="btn btn-secondary" id="p-cancel">Cancel</button>
    <button type="submit" class="btn" id="p-save"><i class="fa-solid fa-floppy-disk" aria-hidden="true"></i> Save Product</button>
  </div>
</form>`;
}

/** Recomputes the read-only per-piece fields. */
export function calcPieceRates() {
  const ppc = byId('p-ppc')?.value;
  const cost = byId('p-cost-pcs');
  const base = byId('p-base-pcs');
  if (cost) cost.value = perPieceText(byId('p-cost-ctn')?.value, ppc);
  if (base) base.value = perPieceText(byId('p-base-ctn')?.value, ppc);
  const charged = byId('p-charged');
  if (charged) {
    const c = chargedPrices(readForm());
    const sym = state.currencySymbol;
    charged.textContent = `Charged: ${formatMoney(c.carton, sym)} / carton, ${formatMoney(c.piece, sym)} / piece`;
  }
}

const FIELDS = {
  name: 'p-name',
  brand: 'p-brand',
  category: 'p-cat',
  supplierText: 'p-supp-search',
  sku: 'p-sku',
  ppc: 'p-ppc',
  min: 'p-min',
  costCtn: 'p-cost-ctn',
  baseCtn: 'p-base-ctn',
  desCtn: 'p-des-ctn',
  desPcs: 'p-des-pcs',
  b2cCtn: 'p-b2c-ctn',
  b2cPcs: 'p-b2c-pcs',
};
const readForm = () => Object.fromEntries(Object.entries(FIELDS).map(([k, id]) => [k, byId(id)?.value ?? '']));

// The supplier chosen from the list, else the one whose name was typed.
function chosenSupplier() {
  const id = byId('p-supplier')?.value;
  const list = state.suppliersList || [];
  const s = id ? list.find((x) => String(x.id) === id) : supplierNamed(list, byId('p-supp-search')?.value);
  return s ? { id: s.id, name: s.name } : null;
}

// Writes the record (and a new supplier it names, whose key it then takes);
// stock and batches come from the stored product in the same transaction,
// so a sale made while the form was open is not undone.
function writeProduct(record, id, newSupplier) {
  return zavCommit(
    newSupplier ? ['products', 'suppliers'] : ['products'],
    async (tx) => {
      if (newSupplier) record.supplierId = await zavIdbReq(tx.objectStore('suppliers').add(newSupplier));
      const store = tx.objectStore('products');
      if (id === null) return zavIdbReq(store.add(record));
      const current = await zavIdbReq(store.get(id));
      if (!current) throw new Error('Product not found.');
      record.stock = current.stock ?? 0;
      record.batches = Array.isArray(current.batches) ? current.batches : [];
      await zavIdbReq(store.put(record));
      return id;
    },
    { label: 'Product save' },
  );
}

async function submit() {
  if (getCurrentUserRole() !== 'admin') {
    say(ACCESS_DENIED);
    return;
  }
  const values = readForm();
  let numbers;
  try {
    numbers = checkProductForm(values);
  } catch (err) {
    if (!(err instanceof ProductFormError)) throw err;
    playSound('error');
    say(err.message);
    return;
  }
  zavBcCommit();
  const barcodes = zavBcFormCodes();
  const id = editing ? editing.id : null;
  const other = findDuplicateCode(state.productsList, barcodes, values.sku, id);
  if (other) {
    const go = await showRedWarning(
      `⚠️ DUPLICATE BARCODE / SKU\n\n"${other.name}" already uses this barcode or SKU.\nIn POS, scanning it will add only the first match.\n\nSave anyway?`,
    );
    if (!go) return;
  }
  const supplier = chosenSupplier();
  const typed = String(values.supplierText ?? '').trim();
  let newSupplier = null;
  // A name the product already carried is not asked about again.
  if (!supplier && typed && typed !== editing?.supplierName) {
    const add = await showRedWarning(
      `➕ NEW SUPPLIER\nSupplier "${typed}" is not in your suppliers yet.\nAdd it to your suppliers and save the product?`,
    );
    if (!add) return;
    newSupplier = createSupplier({ name: typed });
  }
  const record = buildProductRecord(values, numbers, {
    supplier,
    barcodes,
    stock: editing ? (editing.stock ?? 0) : 0,
    batches: editing && Array.isArray(editing.batches) ? editing.batches : [],
    id,
  });
  await writeProduct(record, id, newSupplier);
  closeModal();
  editing = null;
  await renderProducts();
}

/** Opens the form for `product` (edit) or empty (add). */
export async function openProductModal(product) {
  if (getCurrentUserRole() !== 'admin') {
    say(ACCESS_DENIED);
    return;
  }
  await refreshAllData();
  editing = product && typeof product === 'object' ? product : null;
  openModal(formHtml(editing));
  zavBcLoad(editing);
  bindBarcodeField();
  calcPieceRates();
  for (const id of ['p-ppc', 'p-cost-ctn', 'p-base-ctn', 'p-des-ctn', 'p-des-pcs'])
    byId(id)?.addEventListener('input', calcPieceRates);
  byId('p-bc-camera')?.addEventListener('click', () => zavScanBarcodeField());
  byId('p-cancel')?.addEventListener('click', () => closeModal());
  makeSearchableDropdown({
    input: 'p-supp-search',
    hidden: 'p-supplier',
    list: 'p-supp-list',
    items: () => state.suppliersList || [],
    display: (s) => String(s.name ?? ''),
    openOnFocus: true,
  });
  zavOnSubmit(FORM_ID, SAVED_MSG, submit);
  byId('p-name')?.focus();
}

/** Reads a product by key and opens the form for it. */
export async function editProduct(id) {
  const key = Number(id);
  const product = await dbTx('products', 'readonly', (s) => s.get(key));
  if (!product) {
    say('Product not found.');
    return;
  }
  await openProductModal(product);
}
