// "Receive Delivery": one supplier's delivery of many lines in one form —
// product by search or scan, cartons and pieces, cost and expiry per line,
// the supplier's invoice number — committed in one transaction, then its
// goods-received note printed.

import { state } from '../../store/state.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { nameText } from '../../lib/text.js';
import { supplierNamed } from '../../lib/records.js';
import { formatCtnPcs, piecesPerCarton, round2, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { makeSearchableDropdown } from '../../shell/searchable-dropdown.js';
import { showRedWarning } from '../../shell/confirm.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { renderProducts } from '../products/index.js';
import { StockAdjustError } from './stock-adjust.js';
import { commitDelivery, readDelivery } from './delivery.js';
import { printGoodsReceivedNote } from './grn-doc.js';
import { loadInventoryLogs } from './stock-log.js';

const FORM_ID = 'delivery-form';
const ACCESS_DENIED = '⛔ Access Denied: only administrators can receive deliveries.';
let lineSeq = 0;

const productLabel = (p) => `${nameText(p.name)} (Cur: ${formatCtnPcs(p.stock, piecesPerCarton(p))})`;

function lineHtml(n) {
  return `<tr data-dl-line="${n}">
    <td><div class="zav-dd"><input type="text" id="dl-p-${n}" placeholder="Search or scan" aria-label="Product of line ${n}">
      <input type="hidden" id="dl-pid-${n}"><div id="dl-pl-${n}" class="dd-list" role="listbox"></div></div></td>
    <td><input type="number" id="dl-ctn-${n}" value="0" min="0" step="0.25" aria-label="Cartons of line ${n}"></td>
    <td><input type="number" id="dl-pcs-${n}" value="0" min="0" step="0.25" aria-label="Pieces of line ${n}"></td>
    <td><input type="text" inputmode="decimal" id="dl-cost-${n}" aria-label="Cost of a piece, line ${n}"></td>
    <td><input type="date" id="dl-exp-${n}" aria-label="Expiry of line ${n}"></td>
    <td><button type="button" class="icon-btn" data-dl-remove="${n}" title="Remove line" aria-label="Remove line ${n}"><i class="fa-solid fa-xmark"></i></button></td></tr>`;
}

// The cost a line of this product already holds in the form, else its cost price.
function offeredCost(product, n) {
  for (const line of formLines()) {
    if (line.n !== String(n) && line.productId === String(product.id) && String(line.cost ?? '').trim() !== '')
      return String(line.cost).trim();
  }
  return String(round2(safeFloat(product.costPrice)));
}

function addLine() {
  const body = byId('dl-lines');
  if (!body) return;
  lineSeq += 1;
  const n = lineSeq;
  body.insertAdjacentHTML('beforeend', lineHtml(n));
  makeSearchableDropdown({
    input: `dl-p-${n}`,
    hidden: `dl-pid-${n}`,
    list: `dl-pl-${n}`,
    items: () => state.productsList || [],
    display: productLabel,
    matchText: (p) => String(p.name ?? ''),
    enterPicksOnly: true,
    onSelect: (p) => {
      const cost = byId(`dl-cost-${n}`);
      if (cost && cost.value === '') cost.value = offeredCost(p, n);
      byId(`dl-ctn-${n}`)?.focus();
    },
  });
  byId(`dl-p-${n}`)?.focus();
}

function formLines() {
  return [...document.querySelectorAll('#dl-lines tr[data-dl-line]')].map((tr) => {
    const n = tr.dataset.dlLine;
    return {
      n,
      productId: byId(`dl-pid-${n}`)?.value ?? '',
      cartons: byId(`dl-ctn-${n}`)?.value,
      pieces: byId(`dl-pcs-${n}`)?.value,
      cost: byId(`dl-cost-${n}`)?.value,
      expiry: byId(`dl-exp-${n}`)?.value,
    };
  });
}

function refuse(message) {
  playSound('error');
  say(message);
}

async function submit() {
  if (getCurrentUserRole() !== 'admin') return say(ACCESS_DENIED);
  let delivery;
  try {
    delivery = readDelivery({
      supplier: byId('dl-supp-search')?.value,
      invoiceNo: byId('dl-invoice')?.value,
      lines: formLines(),
    });
  } catch (err) {
    if (!(err instanceof StockAdjustError)) throw err;
    return refuse(err.message);
  }
  const known = supplierNamed(state.suppliersList, delivery.supplier);
  if (known) delivery.supplier = known.name;
  else if (
    !(await showRedWarning(
      `➕ NEW SUPPLIER\nSupplier "${delivery.supplier}" is not in your suppliers yet.\nAdd it to your suppliers and receive the delivery?`,
    ))
  ) {
    return;
  }
  let out;
  try {
    out = await commitDelivery(delivery, {
      branch: state.currentBranch,
      user: getCurrentUserDisplay(),
      newSupplier: !known,
    });
  } catch (err) {
    if (!(err instanceof StockAdjustError)) throw err;
    return refuse(err.message);
  }
  closeModal();
  await refreshAllData(true);
  await Promise.all([renderProducts(), loadInventoryLogs()]);
  printGoodsReceivedNote(delivery, out.lines);
}

function onClick(event) {
  const remove = event.target.closest?.('[data-dl-remove]');
  if (remove) {
    remove.closest('tr')?.remove();
    if (!document.querySelector('#dl-lines tr')) addLine();
  }
}

/** Opens the delivery form with one empty line. */
export async function openDeliveryModal() {
  if (getCurrentUserRole() !== 'admin') return say(ACCESS_DENIED);
  await refreshAllData();
  lineSeq = 0;
  openModal(`<form id="${FORM_ID}" class="bo-form inv-form dl-form" autocomplete="off" novalidate>
  <h3><i class="fa-solid fa-truck-ramp-box" aria-hidden="true"></i> Receive Delivery</h3>
  <div class="bo-row">
    <div class="bo-field"><label for="dl-supp-search">Supplier</label><div class="zav-dd">
      <input type="text" id="dl-supp-search" placeholder="Search or type a supplier">
      <input type="hidden" id="dl-supplier"><div id="dl-supp-list" class="dd-list" role="listbox"></div></div></div>
    <div class="bo-field"><label for="dl-invoice">Supplier's invoice number</label><input type="text" id="dl-invoice"></div>
  </div>
  <div class="bo-table-wrap"><table class="bo-table dl-lines"><thead><tr><th>Product</th><th>Cartons</th><th>Pieces</th>
    <th>Cost / piece</th><th>Expiry</th><th></th></tr></thead><tbody id="dl-lines"></tbody></table></div>
  <p class="inv-hint">A cost typed here becomes the product's cost price. Scan a barcode into a product field and press Enter.</p>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="dl-add-line"><i class="fa-solid fa-plus" aria-hidden="true"></i> Add Line</button>
    <button type="button" class="btn btn-secondary" id="dl-cancel">Cancel</button>
    <button type="submit" class="btn" id="dl-save">Receive &amp; Print</button></div></form>`);
  makeSearchableDropdown({
    input: 'dl-supp-search',
    hidden: 'dl-supplier',
    list: 'dl-supp-list',
    items: () => state.suppliersList || [],
    display: (s) => String(s.name ?? ''),
    openOnFocus: true,
  });
  byId('dl-add-line')?.addEventListener('click', () => addLine());
  byId('dl-cancel')?.addEventListener('click', () => closeModal());
  byId(FORM_ID)?.addEventListener('click', onClick);
  zavOnSubmit(FORM_ID, null, submit);
  addLine();
  byId('dl-supp-search')?.focus();
}
