// The offer form (create and edit) and delete. Writes go through dbTx, so
// the shared lists' cache drops and the POS prices with the new offers.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { findProduct } from '../../store/promotions.js';
import { getCurrentUserRole } from '../../store/current-user.js';
import { emit, EVENTS } from '../../lib/events.js';
import { esc, nameText } from '../../lib/text.js';
import { formatQtyNumber, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { makeSearchableDropdown } from '../../shell/searchable-dropdown.js';
import { showRedWarning } from '../../shell/confirm.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { LTO_TYPES } from './lto-text.js';
import { buildLtoRecord } from './lto-record.js';
import { renderLTO } from './lto-list.js';

export const LTO_FORM = 'lto-form';
export const ADMIN_ONLY = '⛔ Access Denied: only administrators can change promotions.';
const F = Object.freeze({
  id: 'lto-id',
  product: 'lto-product',
  productSearch: 'lto-product-search',
  productList: 'lto-product-list',
  type: 'lto-type',
  free: 'lto-free-product',
  freeSearch: 'lto-free-search',
  freeList: 'lto-free-list',
  freeBox: 'lto-free-fields',
  amountBox: 'lto-amount-fields',
  cartons: 'lto-req-cartons',
  freeQty: 'lto-free-qty',
  amount: 'lto-ctn-off',
  start: 'lto-start',
  end: 'lto-end',
});

const isAdmin = () => getCurrentUserRole() === 'admin';
const value = (id) => byId(id)?.value ?? '';
const qty = (v, fallback) => formatQtyNumber(v === undefined || v === null || v === '' ? fallback : safeFloat(v));

function productPicker(prefix, label, placeholder, chosen) {
  const ids = prefix === 'free' ? [F.freeSearch, F.free, F.freeList] : [F.productSearch, F.product, F.productList];
  return `<label for="${ids[0]}">${label}</label><div class="zav-dd">
    <input type="text" id="${ids[0]}" placeholder="${esc(placeholder)}" value="${esc(chosen ? nameText(chosen.name) : '')}">
    <input type="hidden" id="${ids[1]}" value="${chosen ? Number(chosen.id) : ''}">
    <div id="${ids[2]}" class="dd-list" role="listbox"></div></div>`;
}

function formHtml(p) {
  const editing = Boolean(p);
  const carton = p?.type === LTO_TYPES.carton;
  const main = p ? findProduct(p.productId, state.productsList) : null;
  const free = p && !carton ? findProduct(p.freeProductId, state.productsList) : null;
  const opt = (v, text) =>
    `<option value="${v}"${(p?.type || LTO_TYPES.free) === v ? ' selected' : ''}>${text}</option>`;
  return `<form id="${LTO_FORM}" class="bo-form" autocomplete="off" novalidate>
  <h3>${editing ? 'Edit' : 'Create'} Limited Time Offer (LTO)</h3>
  <input type="hidden" id="${F.id}" value="${editing ? Number(p.id) : ''}">
  ${productPicker('main', 'Select Primary Product', 'Search primary product...', main)}
  <label for="${F.type}">Offer Type</label>
  <select id="${F.type}">${opt(LTO_TYPES.free, 'Free Pieces Offer (Buy X Cartons Get Y Free)')}${opt(LTO_TYPES.carton, 'Carton Discount (Buy X Cartons Get Rs. Off Each CTN)')}</select>
  <label for="${F.cartons}">Required Cartons (Buy X CTN)</label>
  <input type="number" id="${F.cartons}" step="0.25" min="0" value="${esc(qty(p?.requiredCartons, 10))}">
  <div id="${F.freeBox}">
    ${productPicker('free', 'Select Free Item Product', 'Leave empty or search free item...', free)}
    <label for="${F.freeQty}">Free Pieces Quantity</label>
    <input type="number" id="${F.freeQty}" step="0.25" min="0" value="${esc(qty(carton ? undefined : p?.freePiecesQty, 2))}">
  </div>
  <div id="${F.amountBox}">
    <label for="${F.amount}">Discount Amount per Carton (Rs.)</label>
    <input type="number" id="${F.amount}" step="0.01" min="0" value="${carton ? esc(qty(p?.ctnOffAmount, 0)) : ''}">
  </div>
  <div class="bo-row"><div class="bo-field"><label for="${F.start}">Start Date (Optional)</label><input type="date" id="${F.start}" value="${esc(p?.startDate || '')}"></div>
  <div class="bo-field"><label for="${F.end}">End Date (Optional)</label><input type="date" id="${F.end}" value="${esc(p?.endDate || '')}"></div></div>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" data-lto-act="cancel">Cancel</button>
  <button type="submit" class="btn" id="lto-save">Save Offer</button></div></form>`;
}

/** Shows the fields of the chosen offer type and hides the other type's. */
export function toggleLtoTypeFields() {
  const carton = value(F.type) === LTO_TYPES.carton;
  const freeBox = byId(F.freeBox);
  const amountBox = byId(F.amountBox);
  if (freeBox) freeBox.hidden = carton;
  if (amountBox) amountBox.hidden = !carton;
}

function bindPicker(input, hidden, list) {
  makeSearchableDropdown({
    input,
    hidden,
    list,
    items: () => state.productsList || [],
    display: (p) => nameText(p.name),
    openOnFocus: true,
    enterPicksOnly: true,
  });
}

function refuse(message) {
  playSound('error');
  say(message);
}

async function save() {
  if (!isAdmin()) return refuse(ADMIN_ONLY);
  const { record, error } = buildLtoRecord(
    {
      id: value(F.id),
      productId: value(F.product),
      type: value(F.type),
      freeProductId: value(F.free),
      requiredCartons: value(F.cartons),
      freePiecesQty: value(F.freeQty),
      ctnOffAmount: value(F.amount),
      startDate: value(F.start),
      endDate: value(F.end),
    },
    state.productsList,
  );
  if (error) return refuse(error);
  await dbTx('lto', 'readwrite', (s) => ('id' in record ? s.put(record) : s.add(record)));
  closeModal();
  await renderLTO();
  emit(EVENTS.offersChanged);
}

/** The create form, or the edit form filled from `promotion`. */
export async function openLTOModal(promotion) {
  if (!isAdmin()) return refuse(ADMIN_ONLY);
  await refreshAllData();
  openModal(formHtml(promotion && typeof promotion === 'object' ? promotion : null));
  bindPicker(F.productSearch, F.product, F.productList);
  bindPicker(F.freeSearch, F.free, F.freeList);
  toggleLtoTypeFields();
  zavOnSubmit(LTO_FORM, '✅ LTO saved successfully', save);
  byId(F.productSearch)?.focus();
}

/** Opens the stored promotion `id` in the edit form. */
export async function editLTO(id) {
  if (!isAdmin()) return refuse(ADMIN_ONLY);
  const promotion = await dbTx('lto', 'readonly', (s) => s.get(Number(id)));
  if (!promotion) return say('LTO not found.');
  return openLTOModal(promotion);
}

/** Deletes promotion `id` after asking; promotions do not go to the recycle bin. */
export async function deleteLTO(id) {
  if (!isAdmin()) return refuse(ADMIN_ONLY);
  if (!(await showRedWarning('⚠️ DELETE LTO / PROMO\nThis promo will be removed.\nContinue?'))) return;
  await dbTx('lto', 'readwrite', (s) => s.delete(Number(id)));
  await renderLTO();
  emit(EVENTS.offersChanged);
}

/** The form's own controls: the type choice and Cancel. */
export function onFormControl(event) {
  if (event.type === 'change' && event.target.id === F.type) {
    toggleLtoTypeFields();
    return true;
  }
  if (event.type === 'click' && event.target.closest?.(`#${LTO_FORM} [data-lto-act="cancel"]`)) {
    closeModal();
    return true;
  }
  return false;
}
