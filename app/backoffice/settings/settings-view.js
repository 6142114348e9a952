// Loading the settings into the page and into the Settings view.

import { state } from '../../store/state.js';
import { loadSavedTheme, loadSoundSetting } from '../../shell/theme.js';
import { makeSearchableDropdown } from '../../shell/searchable-dropdown.js';
import { zavApplyFontSettings } from '../../printing/index.js';
import { getAllUsers } from '../../auth/accounts.js';
import { getSettingsRecord, applySettingsRecord, SHOP_CONTACT_FIELDS } from './settings-record.js';
import { updateSidebarBrand } from './brand.js';
import { updateBackupInfoDisplay } from './backup-reminder.js';
import { renderBranchesSettings } from './branches.js';
import { renderBusinessNamesSettings } from './business-names.js';
import { SUPPORT_CONTACT_FIELD } from './support-contact.js';

function setField(id, value) {
  const el = typeof document !== 'undefined' ? document.getElementById(id) : null;
  if (el && value !== undefined && value !== null) el.value = value;
}

/** Takes the settings record into the working state and the Settings view's fields. */
export async function loadSettingsFromDB() {
  const rec = await getSettingsRecord();
  if (rec) {
    applySettingsRecord(rec);
    setField('setting-business-name', rec.businessName);
    setField('setting-business-slogan', rec.businessSlogan);
    for (const [field, id] of SHOP_CONTACT_FIELDS) setField(id, rec[field] ?? '');
    setField('setting-currency-symbol', rec.currencySymbol);
    setField('setting-invoice-note', rec.invoiceNote);
    setField('setting-statement-note', rec.statementNote);
    setField(SUPPORT_CONTACT_FIELD, rec.supportContact ?? '');
    if (state.archiveSettings) setField('archive-months-setting', state.archiveSettings.months);
  }
  updateSidebarBrand();
  updateBackupInfoDisplay(rec ? rec.lastBackupExport || null : null);
  return rec;
}

let accounts = [];
let accountList = null;

/** The password form's list text of a user: the name with its role in brackets. */
const accountListText = (u) => `${u.username} (${u.role})`;

// The password form's account search, a searchable list like the POS
// customer search; the chosen user name goes into `change-pass-user`. A
// name typed out in full counts as chosen.
async function fillAccountList() {
  accounts = await getAllUsers();
  if (accountList || typeof document === 'undefined') return;
  accountList = makeSearchableDropdown({
    input: 'change-pass-user-search',
    hidden: 'change-pass-user',
    list: 'change-pass-user-list',
    items: () => accounts,
    display: accountListText,
    valueKey: 'username',
    openOnFocus: true,
    onInput: (text) => {
      const exact = accounts.find((u) => u.username === text.trim());
      document.getElementById('change-pass-user').value = exact ? exact.username : '';
    },
  });
}

/** Entering the Settings view. */
export async function loadSettings() {
  const steps = [
    fillAccountList,
    renderBusinessNamesSettings,
    renderBranchesSettings,
    loadSettingsFromDB,
    () => loadSavedTheme(),
    () => loadSoundSetting(),
    // The two font selects belong to the print settings; this only fills them.
    () => zavApplyFontSettings(),
  ];
  for (const step of steps) {
    try {
      await step();
    } catch (err) {
      console.error('Settings view:', err);
    }
  }
}
