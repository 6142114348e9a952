// The Settings screen. Its records (branches, business names, the settings
// record with the tax configuration) are loaded at start-up; the shared lists
// load behind the sign-in card, since they can take seconds on years of data.
import { loadBranches } from './branches.js';
import { loadBusinessNames } from './business-names.js';
import { loadSettingsFromDB, loadSettings } from './settings-view.js';
import { loadTaxConfig, saveTaxConfig } from './settings-record.js';
import { refreshAllData } from './refresh.js';
import { rcBindings, zavRcUpdateUI } from '../../safety/index.js';

// The tax mode and walk-in group selects save the tax configuration wherever
// they are shown, unless their markup wires its own handler.
const TAX_CONTROLS = Object.freeze({ mode: 'tax-mode-select', walkIn: 'tax-walkin-group' });

function saveTax(patch) {
  Promise.resolve(saveTaxConfig(patch)).catch((err) => console.error('Tax setting not saved:', err));
}

function onChange(event) {
  const t = event.target;
  if (t.hasAttribute?.('onchange')) return false;
  if (t.id === TAX_CONTROLS.mode) saveTax({ taxMode: t.value });
  else if (t.id === TAX_CONTROLS.walkIn) saveTax({ walkInTaxGroupId: t.value === '' ? null : Number(t.value) });
  else return false;
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'settings',
  menu: { label: 'Settings', icon: 'fa-gear' },
  roles: 'admin',
  enter: () => {
    zavRcUpdateUI();
    return loadSettings();
  },
  // The live recovery card lives here, and its header chip is bound with it.
  bindings: { click: rcBindings.click, change: (event) => onChange(event) || rcBindings.change(event) },
  load: [loadBranches, loadBusinessNames, loadSettingsFromDB, loadTaxConfig],
  lists: [refreshAllData],
};
