// The "Customer Directory" table: search, newest first, paged, the credit and
// overdue marks, the tax group choice and delete into the recycle bin.

import { state } from '../../store/state.js';
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { getCurrentUserRole, getCurrentUserDisplay } from '../../store/current-user.js';
import { isTaxEnabled } from '../../store/tax.js';
import { esc, moneyHtml, nameText } from '../../lib/text.js';
import { formatCustomerId, round2, safeFloat } from '../../lib/numbers.js';
import { getCustomerOverdueInfo } from '../../lib/overdue.js';
import { byId, say } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { showRedWarning } from '../../shell/confirm.js';
import { zavToast } from '../../shell/toast.js';
import { refreshAllData } from '../settings/index.js';
import { matchesCustomer, typeText } from './customer-record.js';

export const LIST_IDS = Object.freeze({
  search: 'cust-search-input',
  table: 'table-customers',
  pager: 'customers-pagination-controls',
});
export const ADMIN_ONLY = '⛔ Access Denied: only administrators can change customers.';
const COLS = 12;

let page = 1;
let query = '';
let loadSeq = 0;

/** The tax group options, the customer's own selected. */
export function taxGroupOptionsHtml(selected) {
  const groups = state.taxConfig?.taxGroups || [];
  const none = `<option value="">None</option>`;
  return (
    none +
    groups
      .map((g) => {
        const sel = selected !== null && selected !== undefined && String(g.id) === String(selected) ? ' selected' : '';
        return `<option value="${esc(g.id)}"${sel}>${esc(g.name)}</option>`;
      })
      .join('')
  );
}

function menuHtml(c, owes) {
  const id = Number(c.id);
  const item = (act, label, extra = '') =>
    `<button type="button" data-cust-act="${act}" data-id="${id}"${extra}>${label}</button>`;
  const admin = getCurrentUserRole() === 'admin';
  return `<div class="zav-row-menu"><button type="button" class="icon-btn" data-cust-menu="${id}" aria-label="Actions" title="Actions"><i class="fa-solid fa-ellipsis-vertical"></i></button>
    <div class="menu-list">
      ${item('info', 'Edit Info')}${owes ? item('pay', 'Receive Payment') : ''}${item('credit', 'Edit Credit / Limit')}${item('statement', 'Print Statement')}
      ${item('history', 'Side Pay History')}${item('share', 'Share WhatsApp')}
      ${admin ? item('reset', 'Reset Trades') : ''}
      ${owes ? item('delete', 'Delete (Locked)', ' disabled title="Cannot delete: outstanding credit"') : item('delete', 'Delete')}
    </div></div>`;
}

function rowHtml(c) {
  const sym = state.currencySymbol;
  const balance = safeFloat(c.balance);
  const owes = balance > 0;
  const { overdue, count } = getCustomerOverdueInfo(c);
  const lock = owes
    ? ' <i class="fa-solid fa-lock" role="img" title="Outstanding credit" aria-label="Outstanding credit"></i>'
    : '';
  const overdueBadge =
    overdue > 0
      ? ` <span class="cust-badge cust-badge-overdue" title="${count} invoice(s) pending &gt; 60 days">60+ Days: ${esc(sym)}${esc(round2(overdue).toFixed(2))}</span>`
      : '';
  const so = c.soPassword ? '<span class="cust-badge">SO</span>' : '<span class="cust-badge">No SO</span>';
  const taxOn = isTaxEnabled();
  const tax = `<select data-cust-tax="${Number(c.id)}" aria-label="Tax group"${taxOn ? '' : ' disabled title="Coming soon"'}>${taxGroupOptionsHtml(c.taxGroupId)}</select>`;
  const disc = safeFloat(c.discountPct) > 0 ? `${esc(safeFloat(c.discountPct))}%` : '-';
  const limit = safeFloat(c.creditLimit) > 0 ? moneyHtml(c.creditLimit, sym) : 'No Limit';
  return `<tr data-customer-id="${Number(c.id)}"${owes ? ' class="cust-row-protected" data-protected="1"' : ''}>
    <td>${esc(formatCustomerId(c.id))}</td>
    <td><span class="cust-name">${esc(nameText(c.name))}</span>${lock}${overdueBadge} ${so}</td>
    <td>${esc(c.outletName || '')}</td><td>${esc(c.phone || '')}</td><td>${esc(c.area || '')}</td>
    <td>${esc(typeText(c))}</td><td>${disc}</td><td>${tax}</td><td>${limit}</td>
    <td>${moneyHtml(c.totalTrades, sym)}</td>
    <td class="${owes ? 'cust-bal-owed' : 'cust-bal-clear'}">${moneyHtml(c.balance, sym)}</td>
    <td class="bo-actions">${menuHtml(c, owes)}</td></tr>`;
}

/** Redraws the list from the shared customer list (refreshed). */
export async function renderCustomers() {
  const seq = ++loadSeq;
  zavSearchStart('Searching customers...');
  try {
    await refreshAllData();
    if (seq !== loadSeq) return;
    const rows = (state.customersList || [])
      .filter((c) => c && matchesCustomer(c, query))
      .sort((a, b) => Number(b.id) - Number(a.id));
    page = renderPagedTable({
      table: LIST_IDS.table,
      pager: LIST_IDS.pager,
      rows,
      page,
      rowHtml,
      cols: COLS,
      empty: 'No customers found',
      onPage: goToCustomersPage,
      // Rows far below the view wait until the user scrolls near them.
      windowed: true,
    });
  } finally {
    zavSearchDone();
  }
}

export function goToCustomersPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderCustomers();
}

/** Searches for the typed text from page 1. */
export function searchCustomers() {
  query = byId(LIST_IDS.search)?.value ?? '';
  page = 1;
  return renderCustomers();
}

export function clearCustomerSearch() {
  const input = byId(LIST_IDS.search);
  if (input) input.value = '';
  query = '';
  page = 1;
  return renderCustomers();
}

/** Stores the tax group chosen in a row. */
export async function updateCustomerTaxGroup(id, value) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  const groupId = value === '' || value === null || value === undefined ? null : Number(value);
  await zavCommit(
    ['customers'],
    async (tx) => {
      const store = tx.objectStore('customers');
      const c = await zavIdbReq(store.get(key));
      if (!c) throw new Error('Customer not found.');
      await zavIdbReq(store.put({ ...c, taxGroupId: Number.isFinite(groupId) ? groupId : null }));
    },
    { label: 'Customer tax group' },
  );
  zavToast('Tax group updated', 'success');
}

/** Moves a customer without outstanding credit into the recycle bin. */
export async function deleteCustomer(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  await refreshAllData();
  const c = (state.customersList || []).find((x) => Number(x.id) === key);
  if (!c) return say('Customer not found.');
  if (safeFloat(c.balance) > 0) {
    return say(
      `🔒 DELETION BLOCKED - CREDIT PROTECTION ACTIVE\nCustomer "${nameText(c.name)}" has outstanding credit of ${state.currencySymbol}${round2(safeFloat(c.balance)).toFixed(2)}.\nCollect the payment or adjust balance to 0 first.`,
    );
  }
  if (!(await showRedWarning('⚠️ REMOVE CUSTOMER\nThis customer will be moved to the trash bin.\nContinue?'))) return;
  const moved = await zavCommit(
    ['customers', 'trash'],
    async (tx) => {
      const store = tx.objectStore('customers');
      const record = await zavIdbReq(store.get(key));
      if (!record) return false;
      // The balance is read again inside the write: a sale since the check keeps it.
      if (safeFloat(record.balance) > 0) throw new Error('Cannot delete: outstanding credit');
      await zavIdbReq(
        tx.objectStore('trash').add({
          type: 'customers',
          data: record,
          deletedAt: new Date().toISOString(),
          deletedBy: getCurrentUserDisplay(),
        }),
      );
      await zavIdbReq(store.delete(key));
      return true;
    },
    { label: 'Customer removal' },
  );
  if (moved) zavToast('✅ Customer moved to trash bin!', 'success');
  else say('Customer not found.');
  await renderCustomers();
}
