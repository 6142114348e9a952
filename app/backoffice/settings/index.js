// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { getBackupDaysSince, updateBackupInfoDisplay, updateBackupAlertBanner } from './backup-reminder.js';
import { loadBranches, renderBranchesSettings, addBranchLocation, deleteBranchLocation } from './branches.js';
import {
  loadBusinessNames,
  renderBusinessNamesSettings,
  addBusinessName,
  deleteBusinessName,
} from './business-names.js';
import { saveBusinessSettings, saveInvoiceNote, saveStatementNote } from './business.js';
import { updateCurrencyDisplay } from './currency.js';
import { refreshAllData } from './refresh.js';
import { getSettingsRecord, loadTaxConfig, saveTaxConfig, updateSettingsRecord } from './settings-record.js';
import { loadSettingsFromDB, loadSettings } from './settings-view.js';
import { saveSupportContact } from './support-contact.js';

expose({
  getBackupDaysSince,
  updateBackupInfoDisplay,
  updateBackupAlertBanner,
  loadBranches,
  renderBranchesSettings,
  addBranchLocation,
  deleteBranchLocation,
  loadBusinessNames,
  renderBusinessNamesSettings,
  addBusinessName,
  deleteBusinessName,
  saveBusinessSettings,
  saveInvoiceNote,
  saveStatementNote,
  updateCurrencyDisplay,
  refreshAllData,
  getSettingsRecord,
  loadTaxConfig,
  saveTaxConfig,
  loadSettingsFromDB,
  loadSettings,
  saveSupportContact,
});

// What other features use of the settings.
export {
  refreshAllData,
  getSettingsRecord,
  updateSettingsRecord,
  updateBackupInfoDisplay,
  loadTaxConfig,
  saveTaxConfig,
};
