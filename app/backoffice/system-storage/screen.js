// The System Storage screen: the health strip and the three tabs holding
// the data-safety cards. The cards' own folders do the work; this screen
// binds their controls and keeps the strip and the tabs.
import { actionHandler, firstOf } from '../../shell/actions.js';
import {
  exportDatabase,
  importDatabase,
  zavRestorePickFile,
  rcBindings,
  bkClick,
  zavCleanUpOldData,
} from '../../safety/index.js';
import { loadSystemStorage } from './storage-view.js';
import { zavStorageOpen } from './tabs.js';
import { startHealthStrip } from './health.js';

const SCOPE = '#view-system-storage';
const CLICKS = {
  exportDatabase: () => exportDatabase(),
  zavRestorePickFile: () => zavRestorePickFile(),
  zavCleanUpOldData: () => zavCleanUpOldData(),
};
const CHANGES = { importDatabase: (el, event) => importDatabase(event) };

function onTab(event) {
  const tab = event.target.closest?.('[data-sto-tab]');
  if (!tab || !tab.closest(SCOPE)) return false;
  zavStorageOpen(tab.dataset.stoTab);
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'system-storage',
  menu: { label: 'System Storage', icon: 'fa-database' },
  roles: 'admin',
  enter: () => loadSystemStorage(),
  start: () => startHealthStrip(),
  // The header chips of live recovery and the daily backup are bound with their cards.
  bindings: {
    click: firstOf(onTab, actionHandler('click', SCOPE, CLICKS), rcBindings.click, bkClick),
    change: firstOf(actionHandler('change', SCOPE, CHANGES), rcBindings.change),
  },
};
