// Loading the orders and the table with its search and filters. Every text
// from the cloud reaches the markup through esc.
import { state } from '../store/state.js';
import { esc, fmtDateTime } from '../lib/text.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { invoiceNumber } from '../lib/records.js';
import { byId } from '../shell/dom.js';
import { getTenantId, startAutoSyncEngine } from '../cloud/index.js';
import { fetchOrders } from './so-cloud.js';
import { so, hasValue, orderNo } from './so-state.js';

export const IDS = Object.freeze({
  status: 'so-orders-status',
  search: 'so-search',
  byStatus: 'so-filter-status',
  byCustomer: 'so-filter-customer',
  table: 'table-self-orders',
});
const COLS = 7;

/** Status -> its badge. */
export const STATUS_LOOK = Object.freeze({
  PENDING: ['🟡 Pending', 'pending'],
  PREPARING: ['🔵 Preparing', 'preparing'],
  COMPLETED: ['🟢 Completed', 'completed'],
  CANCELLED: ['🔴 Cancelled', 'cancelled'],
});

const value = (id) => byId(id)?.value ?? '';

function showStatus(text) {
  const el = byId(IDS.status);
  if (el) el.textContent = text;
}

/**
 * The orders the filters let through: `search` (lower case, in the order
 * number, customer name and phone), the status ("ALL" or one) and the
 * customer name ("" for all).
 */
export function filterOrders(orders, { search = '', status = 'ALL', customer = '' } = {}) {
  const needle = String(search).trim().toLowerCase();
  return (orders || []).filter((o) => {
    if (!o) return false;
    if (status !== 'ALL' && o.status !== status) return false;
    if (customer && o.customer_name !== customer) return false;
    if (!needle) return true;
    return [o.order_number, o.customer_name, o.phone]
      .map((v) => String(v ?? ''))
      .join(' ')
      .toLowerCase()
      .includes(needle);
  });
}

function statusBadge(status) {
  const look = STATUS_LOOK[status];
  if (!look) return `<span class="so-status-badge">${esc(status)}</span>`;
  return `<span class="so-status-badge so-st-${look[1]}">${look[0]}</span>`;
}

const actionButton = (act, id, label, icon, cls = '') =>
  `<button type="button" class="btn btn-sm${cls}" data-so-act="${act}" data-id="${esc(id)}">` +
  `<i class="fa-solid ${icon}" aria-hidden="true"></i> ${label}</button>`;

function actionsHtml(o) {
  const out = [actionButton('view', o.id, 'View', 'fa-eye', ' btn-secondary')];
  if (o.status === 'PENDING') out.push(actionButton('print', o.id, 'Print &amp; Process', 'fa-print'));
  if (hasValue(o.pos_invoice_id))
    out.push(actionButton('reprint', o.id, 'Reprint Invoice', 'fa-copy', ' btn-secondary'));
  if (o.status === 'PREPARING') out.push(actionButton('complete', o.id, 'Mark Completed', 'fa-check'));
  if (o.status === 'PENDING' || o.status === 'PREPARING')
    out.push(actionButton('cancel', o.id, 'Cancel', 'fa-xmark', ' btn-danger'));
  return out.join(' ');
}

/** One table row of order `o`. */
export function orderRowHtml(o, symbol = '') {
  const invoice = hasValue(o.pos_invoice_id)
    ? `<div class="so-sub">→ ${esc(invoiceNumber(o.pos_invoice_id))}</div>`
    : '';
  const under = [o.outlet_name, o.phone].filter(hasValue).map(String).join(' | ');
  const lines = Array.isArray(o.self_order_items) ? o.self_order_items.length : 0;
  return (
    `<tr data-order="${esc(orderNo(o))}" data-id="${esc(o.id)}" data-status="${esc(o.status)}">` +
    `<td><b>${esc(orderNo(o))}</b>${invoice}</td><td>${esc(fmtDateTime(o.created_at))}</td>` +
    `<td><b>${esc(o.customer_name ?? '')}</b>${under ? `<div class="so-sub">${esc(under)}</div>` : ''}</td>` +
    `<td>${lines} item(s)</td><td class="num">${esc(symbol)}${round2(safeFloat(o.subtotal)).toFixed(2)}</td>` +
    `<td>${statusBadge(o.status)}</td><td class="bo-actions">${actionsHtml(o)}</td></tr>`
  );
}

/** Redraws the table from the loaded orders with the current filters. */
export function renderSelfOrdersTable() {
  const body = byId(IDS.table)?.querySelector('tbody');
  if (!body) return;
  const shown = filterOrders(so.allSelfOrders, {
    search: value(IDS.search),
    status: value(IDS.byStatus) || 'ALL',
    customer: value(IDS.byCustomer),
  });
  body.innerHTML = shown.length
    ? shown.map((o) => orderRowHtml(o, state.currencySymbol || '')).join('')
    : `<tr><td colspan="${COLS}" class="bo-empty">No self orders found</td></tr>`;
}

function fillCustomerFilter() {
  const select = byId(IDS.byCustomer);
  if (!select) return;
  const chosen = select.value;
  const names = [
    ...new Set(
      so.allSelfOrders
        .map((o) => o?.customer_name)
        .filter(hasValue)
        .map(String),
    ),
  ].sort();
  const all = document.createElement('option');
  all.value = '';
  all.textContent = 'All Customers';
  const options = names.map((name) => {
    const o = document.createElement('option');
    o.value = name;
    o.textContent = name;
    return o;
  });
  select.replaceChildren(all, ...options);
  select.value = names.includes(chosen) ? chosen : '';
}

let loads = 0;

/** Reads the tenant's orders and redraws the screen; the first call also starts publishing. */
export async function loadSelfOrders() {
  const mine = ++loads;
  const table = byId(IDS.table);
  table?.setAttribute('aria-busy', 'true');
  showStatus('Loading orders...');
  try {
    if (getTenantId() === 'UNKNOWN') throw new Error('No Tenant ID is set. An administrator enters it in Settings.');
    const orders = await fetchOrders();
    if (mine !== loads) return;
    so.allSelfOrders = orders;
    fillCustomerFilter();
    renderSelfOrdersTable();
    showStatus(`✅ ${orders.length} orders loaded.`);
  } catch (err) {
    if (mine === loads) showStatus(`❌ Load failed: ${err?.message || err}`);
  } finally {
    if (mine === loads) table?.setAttribute('aria-busy', 'false');
    startAutoSyncEngine();
  }
}
