// The page-wide bindings made at start-up. Controls of the screens are bound
// by delegation through their descriptors' bindings, so they work whenever
// their markup is present.
import { state } from '../store/state.js';
import { allScreens, canAccessView, switchView } from './views.js';
import { getCurrentUserRole } from '../store/current-user.js';
import { byId, say } from './dom.js';
import { collapseSidebar, isSidebarOpen, toggleSidebar } from './sidebar.js';
import { onShellKey } from './shortcuts.js';

/** Classes of the shell's own pop-ups: class "open" shows them. */
export const SHELL_CONTROLS = Object.freeze({
  rowMenu: 'zav-row-menu', // container of a row's action button and menu
  dropdown: 'zav-dd', // container of a searchable dropdown
});

function onMenuClick(event) {
  const item = event.target.closest('.menu-item[data-view]');
  if (!item) return;
  event.preventDefault();
  const view = item.dataset.view;
  if (!state.currentUser) {
    say('Please sign in first.');
    return;
  }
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

// Hands an event to the screens' own delegated handlers until one takes it.
function toScreens(kind, event) {
  for (const screen of allScreens()) {
    const handle = screen.bindings?.[kind];
    if (handle && handle(event)) return true;
  }
  return false;
}

function onClick(event) {
  const t = event.target;
  if (t.closest('#sidebar-toggle')) {
    toggleSidebar();
    return;
  }
  if (toScreens('click', event)) return;
  t.closest('.zav-multi-select tr[data-select-id]')?.classList.toggle('selected');
}

let bound = false;

/** Binds the shell's controls once. */
export function setupEventListeners() {
  if (bound || typeof document === 'undefined') return;
  bound = true;
  byId('sidebar-menu')?.addEventListener('click', onMenuClick);
  document.addEventListener('click', closeOutside, true);
  document.addEventListener('click', onClick);
  for (const kind of ['change', 'input', 'submit']) document.addEventListener(kind, (event) => toScreens(kind, event));
  document.addEventListener('keydown', (event) => onShellKey(event) || toScreens('keydown', event));
}
