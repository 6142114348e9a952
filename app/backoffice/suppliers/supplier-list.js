// The supplier list, the add form, the hand-kept balance and delete into
// the recycle bin. Products and stock log entries keep a deleted supplier's name.

import { state } from '../../store/state.js';
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { esc, moneyHtml, nameText } from '../../lib/text.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { createSupplier, supplierNamed } from '../../lib/records.js';
import { byId, say } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { showRedWarning } from '../../shell/confirm.js';
import { playSound } from '../../shell/sound.js';
import { zavToast } from '../../shell/toast.js';
import { refreshAllData } from '../settings/index.js';

export const IDS = Object.freeze({ table: 'table-suppliers', pager: 'suppliers-pagination-controls' });
export const ADMIN_ONLY = '⛔ Access Denied: only administrators can change suppliers.';
const COLS = 6;
let page = 1;

function rowHtml(s) {
  const id = Number(s.id);
  return `<tr data-supplier-id="${id}"><td>${esc(nameText(s.name))}</td><td>${esc(s.company || '')}</td>
    <td>${esc(s.phone || '')}</td><td>${esc(s.address || '')}</td><td>${moneyHtml(s.balance, state.currencySymbol)}</td>
    <td class="bo-actions"><button type="button" class="icon-btn" data-supp-act="balance" data-id="${id}" title="Edit Balance" aria-label="Edit Balance"><i class="fa-solid fa-pen"></i></button>
    <div class="zav-row-menu"><button type="button" class="icon-btn" data-supp-menu="${id}" aria-label="Actions" title="Actions"><i class="fa-solid fa-ellipsis-vertical"></i></button>
    <div class="menu-list"><button type="button" data-supp-act="purchases" data-id="${id}">View Purchases</button>
    <button type="button" data-supp-act="delete" data-id="${id}">Delete</button></div></div></td></tr>`;
}

/** Reads all suppliers into the supplier list and draws the page. */
export async function renderSuppliers() {
  await refreshAllData();
  const rows = (state.suppliersList || []).filter(Boolean).sort((a, b) => Number(b.id) - Number(a.id));
  page = renderPagedTable({
    table: IDS.table,
    pager: IDS.pager,
    rows,
    page,
    rowHtml,
    cols: COLS,
    empty: 'No suppliers found',
    onPage: goToSuppliersPage,
  });
}

export function goToSuppliersPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderSuppliers();
}

const value = (id) => byId(id)?.value ?? '';
const field = (id, label, val = '', extra = '') =>
  `<div class="bo-field"><label for="${id}">${label}</label><input id="${id}" type="text" value="${esc(val)}" ${extra}></div>`;

function refuse(message) {
  playSound('error');
  say(message);
}

/** The "Add Supplier" form. */
export async function openSupplierModal() {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  openModal(`<form id="supplier-form" class="bo-form" autocomplete="off" novalidate><h3>Add Supplier</h3>
  ${field('s-name', 'Supplier Name', '', 'required')}${field('s-company', 'Company Name')}
  ${field('s-phone', 'Phone', '', 'inputmode="tel"')}${field('s-address', 'Address')}
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="s-cancel">Cancel</button>
  <button type="submit" class="btn" id="s-save">Save Supplier</button></div></form>`);
  byId('s-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('supplier-form', '✅ Supplier saved successfully', async () => {
    const name = value('s-name').trim();
    if (!name) return refuse('Please enter the Supplier Name.');
    const record = createSupplier({
      name,
      company: value('s-company'),
      phone: value('s-phone'),
      address: value('s-address'),
    });
    // Purchases are found by name, so two suppliers of one name would share them.
    const added = await zavCommit(
      ['suppliers'],
      async (tx) => {
        const store = tx.objectStore('suppliers');
        if (supplierNamed(await zavIdbReq(store.getAll()), name)) return false;
        await zavIdbReq(store.add(record));
        return true;
      },
      { label: 'Supplier save' },
    );
    if (!added) return refuse(`A supplier named "${name}" already exists.`);
    closeModal();
    await renderSuppliers();
  });
  byId('s-name')?.focus();
}

/** "Edit Supplier Balance": the amount owed to the supplier, set by hand. */
export async function editSupplierBalanceModal(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  await refreshAllData();
  const s = (state.suppliersList || []).find((x) => Number(x.id) === key);
  if (!s) return say('Supplier not found.');
  openModal(`<form id="supplier-balance-form" class="bo-form" novalidate><h3>Edit Supplier Balance</h3>
  <p>Supplier: ${esc(nameText(s.name))}</p>
  ${field('s-balance', `Balance (${esc(state.currencySymbol)})`, round2(safeFloat(s.balance)).toFixed(2), 'inputmode="decimal"')}
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="s-cancel">Cancel</button>
  <button type="submit" class="btn" id="s-update">Update Balance</button></div></form>`);
  byId('s-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('supplier-balance-form', '✅ Supplier balance updated', async () => {
    const text = value('s-balance').trim();
    const n = Number(text);
    if (text === '' || !Number.isFinite(n)) return refuse('Balance must be a number.');
    await zavCommit(
      ['suppliers'],
      async (tx) => {
        const store = tx.objectStore('suppliers');
        const current = await zavIdbReq(store.get(key));
        if (!current) throw new Error('Supplier not found.');
        await zavIdbReq(store.put({ ...current, balance: round2(n) }));
      },
      { label: 'Supplier balance' },
    );
    closeModal();
    await renderSuppliers();
  });
}

/** Moves a supplier into the recycle bin after asking. */
export async function deleteSupplier(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  if (!(await showRedWarning('⚠️ REMOVE SUPPLIER\nThis supplier will be moved to the trash bin.\nContinue?'))) return;
  const moved = await zavCommit(
    ['suppliers', 'trash'],
    async (tx) => {
      const store = tx.objectStore('suppliers');
      const record = await zavIdbReq(store.get(key));
      if (!record) return false;
      await zavIdbReq(
        tx.objectStore('trash').add({
          type: 'suppliers',
          data: record,
          deletedAt: new Date().toISOString(),
          deletedBy: getCurrentUserDisplay(),
        }),
      );
      await zavIdbReq(store.delete(key));
      return true;
    },
    { label: 'Supplier removal' },
  );
  if (moved) zavToast('Supplier moved to trash bin!', 'success');
  else say('Supplier not found.');
  await renderSuppliers();
}
