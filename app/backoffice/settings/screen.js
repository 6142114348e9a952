// The Settings screen. Its records (branches, business names, the settings
// record with the tax configuration, the working lists) are loaded at start-up.
import { loadBranches } from './branches.js';
import { loadBusinessNames } from './business-names.js';
import { loadSettingsFromDB, loadSettings } from './settings-view.js';
import { loadTaxConfig } from './settings-record.js';
import { refreshAllData } from './refresh.js';

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'settings',
  menu: { label: 'Settings', icon: 'fa-gear' },
  roles: 'admin',
  enter: () => loadSettings(),
  load: [loadBranches, loadBusinessNames, loadSettingsFromDB, loadTaxConfig, refreshAllData],
};
