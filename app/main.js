// The application object: wires the modules together and starts the page.
// Every feature module has been imported (and has exposed its names) by the
// time this runs.
import { state, SHARED_STATE_KEYS, UI_PAGE_SIZE } from './core/state.js';
import { expose, exposeFields } from './core/expose.js';
import { zavStartup, boot } from './core/startup.js';
import { toggleTheme } from './core/shell/theme.js';
import { onModalBackdropClick } from './core/shell/modal.js';
import { bindConfirmDialog } from './core/shell/confirm.js';
import { zavLoadCancel } from './core/shell/load-cancel.js';

// The console, markup handlers and older modules read shared state by name.
exposeFields(state, SHARED_STATE_KEYS);
expose({ UI_PAGE_SIZE, zavBoot: boot });

function bindAtLoad() {
  document.getElementById('theme-toggle')?.addEventListener('click', toggleTheme);
  document.getElementById('modal')?.addEventListener('click', onModalBackdropClick);
  document.getElementById('zav-search-pill-cancel')?.addEventListener('click', () => zavLoadCancel(true));
  document.getElementById('zav-progress-cancel')?.addEventListener('click', () => zavLoadCancel(true));
  bindConfirmDialog();
}

bindAtLoad();
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => zavStartup());
else zavStartup();
