// The Settings screen. Its records (branches, business names, the settings
// record with the tax configuration) are loaded at start-up; the shared lists
// load behind the sign-in card, since they can take seconds on years of data.
import { actionHandler, firstOf } from '../../shell/actions.js';
import { applyThemeSettings, saveSoundSetting, selectScheme } from '../../shell/theme.js';
import { zavChangePasswordSubmit } from '../../auth/forms.js';
import { loadBranches, addBranchLocation } from './branches.js';
import { loadBusinessNames, addBusinessName } from './business-names.js';
import { saveBusinessSettings, saveInvoiceNote, saveStatementNote } from './business.js';
import { saveSupportContact } from './support-contact.js';
import { loadSettingsFromDB, loadSettings } from './settings-view.js';
import { loadTaxConfig, saveTaxConfig } from './settings-record.js';
import { refreshAllData, startListReads } from './refresh.js';

// The tax mode and walk-in group selects save the tax configuration wherever
// they are shown, unless their markup names its own operation.
const TAX_CONTROLS = Object.freeze({ mode: 'tax-mode-select', walkIn: 'tax-walkin-group' });

function saveTax(patch) {
  Promise.resolve(saveTaxConfig(patch)).catch((err) => console.error('Tax setting not saved:', err));
}

function onChange(event) {
  const t = event.target;
  if (t.hasAttribute?.('data-change')) return false;
  if (t.id === TAX_CONTROLS.mode) saveTax({ taxMode: t.value });
  else if (t.id === TAX_CONTROLS.walkIn) saveTax({ walkInTaxGroupId: t.value === '' ? null : Number(t.value) });
  else return false;
  return true;
}

const SCOPE = '#view-settings';
const CLICKS = {
  saveBusinessSettings: () => saveBusinessSettings(),
  addBusinessName: () => addBusinessName(),
  addBranchLocation: () => addBranchLocation(),
  saveInvoiceNote: () => saveInvoiceNote(),
  saveStatementNote: () => saveStatementNote(),
  saveSupportContact: () => saveSupportContact(),
  selectScheme: (el) => selectScheme(el.dataset.scheme),
};
const CHANGES = {
  applyThemeSettings: () => applyThemeSettings(),
  saveSoundSetting: () => saveSoundSetting(),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'settings',
  menu: { label: 'Settings', icon: 'fa-gear' },
  roles: 'admin',
  enter: () => loadSettings(),
  bindings: {
    click: actionHandler('click', SCOPE, CLICKS),
    change: firstOf(actionHandler('change', SCOPE, CHANGES), onChange),
    submit: actionHandler('submit', SCOPE, { zavChangePasswordSubmit: (el, event) => zavChangePasswordSubmit(event) }),
  },
  load: [loadBranches, loadBusinessNames, loadSettingsFromDB, loadTaxConfig],
  // With the card already up the lists' reads begin now; else after the
  // card is drawn, since the card's own reads would queue behind them.
  start: ({ cardShown = false } = {}) => {
    if (cardShown) startListReads();
  },
  lists: [refreshAllData],
};
