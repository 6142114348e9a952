// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose, exposeFields } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { switchView, canAccessView } from './views.js';
import { showRedWarning } from './confirm.js';
import { zavLoadCancel, zavLoadAlive, zavLoadGeneration } from './load-cancel.js';
import { showLoader, hideLoader } from './loader.js';
import { openModal, closeModal, closeModalNow } from './modal.js';
import { renderPaginationControls } from './pager.js';
import {
  zavProgressStart,
  zavProgressSet,
  zavProgressDone,
  zavProgressFail,
  zavProgressEnsureClosed,
} from './progress.js';
import { zavSingleRun, zavOnSubmit, zavOnClick } from './save-guard.js';
import { zavSearchStart, zavSearchDone } from './search-pill.js';
import { makeSearchableDropdown } from './searchable-dropdown.js';
import { playSound, playBeep } from './sound.js';
import { updateStorageStatusUI } from './storage-status.js';
import { applyThemeSettings, selectScheme, loadSavedTheme, saveSoundSetting, loadSoundSetting } from './theme.js';
import { zavToast, zavAlertNative, zavAlert } from './toast.js';
import { setDefaultDateFilters } from './date-filters.js';

// The load counter, read-only: long loads compare it through zavLoadAlive.
exposeFields(
  {
    get _zavLoadGen() {
      return zavLoadGeneration();
    },
  },
  ['_zavLoadGen'],
);
expose({
  setDefaultDateFilters,
  switchView,
  canAccessView,
  showRedWarning,
  zavLoadCancel,
  zavLoadAlive,
  showLoader,
  hideLoader,
  openModal,
  closeModal,
  closeModalNow,
  renderPaginationControls,
  zavProgressStart,
  zavProgressSet,
  zavProgressDone,
  zavProgressFail,
  zavProgressEnsureClosed,
  zavSingleRun,
  zavOnSubmit,
  zavOnClick,
  zavSearchStart,
  zavSearchDone,
  makeSearchableDropdown,
  playSound,
  playBeep,
  updateStorageStatusUI,
  applyThemeSettings,
  selectScheme,
  loadSavedTheme,
  loadThemeSettings: loadSavedTheme,
  saveSoundSetting,
  loadSoundSetting,
  zavToast,
  zavAlertNative,
  alert: zavAlert,
});

// Notices from any layer are shown as toasts; the header follows the storage mode.
on(EVENTS.notice, (message, kind, ms) => zavToast(message, kind, ms));
on(EVENTS.storageMode, () => updateStorageStatusUI());
