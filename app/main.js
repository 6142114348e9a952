// The one entry: imports every folder in layer order (each folder's index.js
// puts its names on window), takes the screen registry and starts the page.
import './lib/index.js';
import './store/index.js';
import './shell/index.js';
import './auth/index.js';
import './printing/index.js';
import './selling/index.js';
import './registers/index.js';
import './backoffice/settings/index.js';
import './backoffice/print-settings/index.js';
import './backoffice/products/index.js';
import './backoffice/inventory/index.js';
import './registers/credit-notes/index.js';
import './backoffice/customers/index.js';
import './backoffice/suppliers/index.js';
import './backoffice/promotions/index.js';
import './safety/index.js';
import './archive/index.js';
import './backoffice/dashboard/index.js';
import './backoffice/reports/index.js';
import './backoffice/day-close/index.js';
import './backoffice/search/index.js';
import './backoffice/trash/index.js';
import './backoffice/users/index.js';
import './backoffice/tax/index.js';
import './backoffice/system-storage/index.js';
import './updates/index.js';
import './cloud/index.js';
import './selforders/index.js';
import { SCREENS } from './screens.js';
import { state, SHARED_STATE_KEYS, UI_PAGE_SIZE } from './store/state.js';
import { expose, exposeReadOnly } from './lib/expose.js';
import { zavStartup, boot, seedDefaults, initAppAfterAuth } from './startup.js';
import { setScreens } from './shell/views.js';
import { renderMenu } from './shell/menu.js';
import { setupEventListeners } from './shell/bindings.js';
import { toggleTheme } from './shell/theme.js';
import { onModalBackdropClick, closeModal } from './shell/modal.js';
import { bindConfirmDialog } from './shell/confirm.js';
import { zavLoadCancel } from './shell/load-cancel.js';

// The console reads the shared state by name; only its owners change it.
exposeReadOnly(state, SHARED_STATE_KEYS);
expose({ UI_PAGE_SIZE, zavBoot: boot, seedDefaults, initAppAfterAuth, setupEventListeners });

function bindAtLoad() {
  document.getElementById('theme-toggle')?.addEventListener('click', toggleTheme);
  document.getElementById('modal')?.addEventListener('click', onModalBackdropClick);
  document.querySelector('#modal .modal-close')?.addEventListener('click', () => closeModal());
  document.getElementById('zav-search-pill-cancel')?.addEventListener('click', () => zavLoadCancel(true));
  document.getElementById('zav-progress-cancel')?.addEventListener('click', () => zavLoadCancel(true));
  bindConfirmDialog();
}

setScreens(SCREENS);
renderMenu();
bindAtLoad();
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => zavStartup());
else zavStartup();
