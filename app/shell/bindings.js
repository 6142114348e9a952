// The page-wide bindings made at start-up. Controls that belong to screens
// built elsewhere are bound by delegation, so they work whenever their
// markup is present.
import { state } from '../store/state.js';
import { callFacility } from '../lib/hooks.js';
import { canAccessView, switchView } from './views.js';
import { getCurrentUserRole } from '../auth/session.js';
import { byId, say } from './dom.js';
import { collapseSidebar, isSidebarOpen, toggleSidebar } from './sidebar.js';
import { showRedWarning } from './confirm.js';
import { playSound } from './sound.js';
import { zavSingleRun } from './save-guard.js';
import { expose } from '../lib/expose.js';

/** Ids and classes the delegated bindings look for. */
export const SHELL_CONTROLS = Object.freeze({
  posCategory: 'pos-category-filter',
  posPayment: 'pos-payment-method',
  posSearch: 'pos-search',
  cart: 'cart-items',
  saveDraft: 'btn-save-draft',
  completeSale: 'btn-complete-sale',
  rowMenu: 'zav-row-menu', // container of a row's action button and menu; class "open" shows it
  dropdown: 'zav-dd', // container of a searchable dropdown; class "open" shows its list
  taxMode: 'tax-mode-select',
  taxWalkIn: 'tax-walkin-group', // "" = no tax for walk-in sales
  taxAddGroup: 'btn-add-tax-group',
});

// Controls whose markup wires its own handler are left to it.
const wiredInline = (el, attr) => el.hasAttribute(attr);

function onMenuClick(event) {
  const item = event.target.closest('.menu-item[data-view]');
  if (!item) return;
  event.preventDefault();
  const view = item.dataset.view;
  if (!state.currentUser) { say('Please sign in first.'); return; }
  if (!canAccessView(view)) {
    say('⛔ Access Denied: Your role (' + getCurrentUserRole() + ') cannot access this.');
    return;
  }
  collapseSidebar();
  switchView(view);
}

function closeOutside(event) {
  const target = event.target;
  const sidebar = byId('sidebar');
  const toggle = byId('sidebar-toggle');
  if (isSidebarOpen() && sidebar && !sidebar.contains(target) && !(toggle && toggle.contains(target))) {
    collapseSidebar();
  }
  for (const cls of [SHELL_CONTROLS.rowMenu, SHELL_CONTROLS.dropdown]) {
    for (const open of document.querySelectorAll(`.${cls}.open`)) {
      if (!open.contains(target)) open.classList.remove('open');
    }
  }
}

function fieldOf(form, selectors) {
  for (const s of selectors) {
    const el = form.querySelector(s);
    if (el) return el;
  }
  return null;
}

async function onSignIn(form) {
  const user = fieldOf(form, ['#login-username', '[name="username"]', 'input[type="text"]']);
  const pass = fieldOf(form, ['#login-password', '[name="password"]', 'input[type="password"]']);
  const username = user ? user.value.trim() : '';
  const password = pass ? pass.value : '';
  if (!username || !password) {
    playSound('error');
    say('Enter username and password.');
    return;
  }
  const button = form.querySelector('button[type="submit"], button:not([type])');
  if (button) {
    const label = button.innerHTML;
    button.disabled = true;
    button.textContent = 'Authenticating...';
    setTimeout(() => { button.disabled = false; button.innerHTML = label; }, 3000);
  }
  try {
    const ok = await callFacility('performLogin', username, password);
    if (!ok) playSound('error');
  } catch (err) {
    console.error('Login failed:', err);
    playSound('error');
    say('Login failed.');
  }
}

async function onSignOut() {
  const yes = await showRedWarning('⚠️ SIGN OUT\nAre you sure you want to sign out?');
  if (yes) callFacility('performLogout');
}

function onSubmit(event) {
  const form = event.target;
  if (form.id === 'auth-form') {
    event.preventDefault();
    if (form.dataset.busy) return;
    form.dataset.busy = '1';
    onSignIn(form).finally(() => { delete form.dataset.busy; });
  }
}

function onClick(event) {
  const t = event.target;
  if (t.closest('#sidebar-toggle')) { toggleSidebar(); return; }
  if (t.closest('#logout-btn')) { onSignOut(); return; }
  const draft = t.closest('#' + SHELL_CONTROLS.saveDraft);
  if (draft && !wiredInline(draft, 'onclick')) {
    zavSingleRun('save-draft', draft, () => callFacility('saveDraft'))
      .catch((err) => { console.error('[ZAV] Save failed:', err); say('Could not save\n' + (err?.message || 'Unexpected error. Please try again.')); });
    return;
  }
  const complete = t.closest('#' + SHELL_CONTROLS.completeSale);
  if (complete && !wiredInline(complete, 'onclick')) { callFacility('completeSale'); return; }
  const addGroup = t.closest('#' + SHELL_CONTROLS.taxAddGroup);
  if (addGroup && !wiredInline(addGroup, 'onclick')) { callFacility('openTaxGroupModal'); return; }
  const row = t.closest('.zav-multi-select tr[data-select-id]');
  if (row) {
    row.classList.toggle('selected');
    callFacility('zavRowSelectionChanged', row.closest('table')?.id, row.dataset.selectId, row.classList.contains('selected'));
  }
}

function saveTax(patch) {
  Promise.resolve(callFacility('saveTaxConfig', patch)).catch((err) => console.error('Tax setting not saved:', err));
}

function onChange(event) {
  const t = event.target;
  const id = t.id;
  if (id === SHELL_CONTROLS.posCategory) callFacility('filterPOSProducts');
  else if (id === SHELL_CONTROLS.posPayment) {
    callFacility('toggleTenderedInput');
    callFacility('calculateCartTotals');
  } else if (id === SHELL_CONTROLS.taxMode && !wiredInline(t, 'onchange')) {
    callFacility('updateTaxModeDescription', t.value);
    saveTax({ taxMode: t.value });
  } else if (id === SHELL_CONTROLS.taxWalkIn && !wiredInline(t, 'onchange')) {
    saveTax({ walkInTaxGroupId: t.value === '' ? null : Number(t.value) });
  }
}

function onKeyDown(event) {
  if (event.key !== 'Enter') return;
  const t = event.target;
  if (t.id === SHELL_CONTROLS.posSearch) { callFacility('handleMergedSearchEnter', event); return; }
  if (t.matches && t.matches('input') && t.closest('#' + SHELL_CONTROLS.cart)) {
    event.preventDefault();
    t.blur();
    byId(SHELL_CONTROLS.posSearch)?.focus();
  }
}

let bound = false;

/** Binds the shell's controls once. */
export function setupEventListeners() {
  if (bound || typeof document === 'undefined') return;
  bound = true;
  byId('sidebar-menu')?.addEventListener('click', onMenuClick);
  document.addEventListener('click', closeOutside, true);
  document.addEventListener('click', onClick);
  document.addEventListener('submit', onSubmit);
  document.addEventListener('change', onChange);
  document.addEventListener('keydown', onKeyDown);
}

expose({ setupEventListeners });
