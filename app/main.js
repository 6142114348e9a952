// The application object: wires the modules together and starts the page.
// Every feature module has been imported (and has exposed its names) by the
// time this runs.
import { state, SHARED_STATE_KEYS, UI_PAGE_SIZE } from './store/state.js';
import { expose, exposeFields } from './lib/expose.js';
import { zavStartup, boot } from './startup.js';
import { toggleTheme } from './shell/theme.js';
import { onModalBackdropClick } from './shell/modal.js';
import { bindConfirmDialog } from './shell/confirm.js';
import { zavLoadCancel } from './shell/load-cancel.js';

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
