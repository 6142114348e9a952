// The views of the shell, who may open them and what entering each runs.
import { callFacility } from '../lib/hooks.js';
import { zavLoadCancel } from './load-cancel.js';
import { getCurrentUserRole } from '../auth/session.js';
import { say } from './dom.js';
import { expose } from '../lib/expose.js';

/**
 * @typedef {{id: string, roles: 'any'|'admin'|'cashier', enter: () => any}} ViewEntry
 * `roles`: "any" = every role, "cashier" = cashier and admin, "admin" = admin only.
 * The menu's labels and icons are in the page markup.
 */
/** @type {ViewEntry[]} in menu order */
export const VIEWS = [
  { id: 'pos', roles: 'any', enter: () => { callFacility('renderPOS'); stagger('#view-pos .product-card', 30); } },
  { id: 'invoices', roles: 'any', enter: () => callFacility('renderInvoicesAndDrafts') },
  { id: 'credit-notes', roles: 'any', enter: () => callFacility('renderCreditNotes') },
  { id: 'dashboard', roles: 'admin', enter: () => { callFacility('loadDashboard'); stagger('#view-dashboard .stat-card', 40); } },
  { id: 'products', roles: 'admin', enter: () => callFacility('renderProducts') },
  { id: 'inventory', roles: 'admin', enter: () => callFacility('loadInventoryLogs') },
  { id: 'lto', roles: 'admin', enter: () => callFacility('renderLTO') },
  { id: 'customers', roles: 'admin', enter: () => callFacility('renderCustomers') },
  { id: 'suppliers', roles: 'admin', enter: () => callFacility('renderSuppliers') },
  { id: 'reports', roles: 'admin', enter: () => {} },
  { id: 'trash', roles: 'admin', enter: () => callFacility('renderTrashBin') },
  { id: 'users', roles: 'admin', enter: () => callFacility('renderUsers') },
  { id: 'tax', roles: 'admin', enter: enterTax },
  { id: 'system-storage', roles: 'admin', enter: () => callFacility('loadSystemStorage') },
  { id: 'print-settings', roles: 'admin', enter: () => callFacility('loadPrintSettingsUI') },
  { id: 'self-orders', roles: 'cashier', enter: enterSelfOrders },
  { id: 'settings', roles: 'admin', enter: () => { callFacility('loadSettings'); callFacility('loadTenantIdInSettings'); } },
];

const CASHIER_VIEWS = new Set(VIEWS.filter((v) => v.roles !== 'admin').map((v) => v.id));

async function enterTax() {
  await callFacility('refreshAllData');
  return callFacility('renderTaxSettings');
}

function enterSelfOrders() {
  callFacility('soSetReviewed');
  callFacility('soUpdateBadge', 0);
  return callFacility('loadSelfOrders');
}

// Entrance delays for the cards of a view, set 50 ms after entry.
function stagger(selector, stepMs) {
  if (typeof document === 'undefined') return;
  setTimeout(() => {
    document.querySelectorAll(selector).forEach((card, i) => { card.style.animationDelay = `${i * stepMs}ms`; });
  }, 50);
}

/** Admin: every view; cashier: POS, invoices, credit notes, self orders; others nothing. */
export function canAccessView(view) {
  const role = getCurrentUserRole();
  if (role === 'admin') return true;
  if (role === 'cashier') return CASHIER_VIEWS.has(view);
  return false;
}

/** The id of the view now shown. */
export function activeView() {
  if (typeof document === 'undefined') return null;
  const el = document.querySelector('.view.active');
  return el ? el.id.replace(/^view-/, '') : null;
}

/** Shows one view and runs its entry; refused views alert and change nothing. */
export function switchView(view) {
  zavLoadCancel(false);
  if (!canAccessView(view)) {
    say('⛔ Access Denied: Your role (' + (getCurrentUserRole() || 'Unknown') + ') does not have permission to access this module.');
    return false;
  }
  const target = document.getElementById('view-' + view);
  if (!target) {
    console.warn('No such view:', view);
    return false;
  }
  for (const el of document.querySelectorAll('.view')) {
    const on = el === target;
    el.classList.toggle('active', on);
    el.hidden = !on;
  }
  for (const item of document.querySelectorAll('.menu-item[data-view]')) {
    item.classList.toggle('active', item.dataset.view === view);
  }
  const entry = VIEWS.find((v) => v.id === view);
  try {
    const run = entry?.enter();
    if (run && typeof run.catch === 'function') run.catch((err) => console.error(`Opening ${view} failed:`, err));
  } catch (err) {
    console.error(`Opening ${view} failed:`, err);
  }
  return true;
}

expose({ switchView, canAccessView });
