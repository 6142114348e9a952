// Saving the branding and the two default notes from the Settings view.

import { state } from '../../store/state.js';
import { zavAlert } from '../../shell/toast.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { DEFAULT_BUSINESS_SLOGAN } from '../../lib/records.js';
import { updateSettingsRecord, SHOP_CONTACT_FIELDS } from './settings-record.js';
import { updateCurrencyDisplay } from './currency.js';
import { refreshBusinessTitle } from './business-names.js';

const fieldValue = (id) => {
  const el = document.getElementById(id);
  return el ? el.value : '';
};

/** Saves business name, slogan and currency symbol (an empty symbol is kept as empty). */
export async function saveBusinessSettings() {
  if (!zavRequireAdmin()) return;
  const name = fieldValue('setting-business-name').trim();
  const slogan = fieldValue('setting-business-slogan').trim();
  const symbol = fieldValue('setting-currency-symbol').trim();
  const contact = SHOP_CONTACT_FIELDS.map(([field, id]) => [field, fieldValue(id).trim()]);
  await updateSettingsRecord((rec) => {
    rec.businessName = name;
    rec.businessSlogan = slogan;
    rec.currencySymbol = symbol;
    for (const [field, value] of contact) rec[field] = value;
  });
  for (const [field, value] of contact) state[field] = value;
  state.currentBusinessSlogan = slogan || DEFAULT_BUSINESS_SLOGAN;
  state.currencySymbol = symbol;
  // Without a name of its own the title falls back as it does at start-up.
  await refreshBusinessTitle();
  updateCurrencyDisplay();
  zavAlert('Business settings saved successfully!');
}

async function saveNote(field, inputId, stateName, savedMsg, clearedMsg) {
  if (!zavRequireAdmin()) return;
  const note = fieldValue(inputId).trim();
  await updateSettingsRecord((rec) => {
    rec[field] = note;
  });
  state[stateName] = note;
  zavAlert(note ? savedMsg : clearedMsg);
}

/** Saves the default invoice note. */
export function saveInvoiceNote() {
  return saveNote(
    'invoiceNote',
    'setting-invoice-note',
    'defaultInvoiceNote',
    'Invoice note saved!',
    'Invoice note cleared.',
  );
}

/** Saves the thank-you message of customer statements. */
export function saveStatementNote() {
  return saveNote(
    'statementNote',
    'setting-statement-note',
    'defaultStatementNote',
    'Statement thank you message saved!',
    'Statement message cleared.',
  );
}
