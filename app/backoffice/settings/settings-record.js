// The one settings record (key 1): reading it, changing it in one
// transaction, filling its defaults, and taking its values into the page's
// working state.

import { state } from '../../store/state.js';
import { dbTx, zavCommit, zavIdbReq } from '../../store/db.js';
import { emit, EVENTS } from '../../lib/events.js';
import { fillMissingFields, SETTINGS_STARTUP_FIELDS, zavGetArchiveMonths } from '../../lib/records.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { updateCurrencyDisplay } from './currency.js';

export const SETTINGS_ID = 1;

const isEmptyObject = (v) => !v || (typeof v === 'object' && Object.keys(v).length === 0);

/** The settings record, or null when there is none yet. */
export async function getSettingsRecord() {
  const rec = await dbTx('settings', 'readonly', (s) => s.get(SETTINGS_ID));
  return isEmptyObject(rec) ? null : rec;
}

/**
 * Reads the record (an empty one when none exists), lets `change(record)`
 * edit it and writes it back, all in one transaction, so a background stamp
 * (last export, last archive run) and a user's save never overwrite each
 * other. `change` returning false writes nothing. Resolves with the record.
 */
export function updateSettingsRecord(change, label = 'settings') {
  return zavCommit(
    ['settings'],
    async (tx) => {
      const store = tx.objectStore('settings');
      const found = await zavIdbReq(store.get(SETTINGS_ID));
      const rec = isEmptyObject(found) ? {} : found;
      if (change(rec) === false) return rec;
      if (rec.id === undefined || rec.id === null) rec.id = SETTINGS_ID;
      await zavIdbReq(store.put(rec));
      return rec;
    },
    { label },
  );
}

/** The tax configuration a settings record stands for. */
export function taxConfigOf(rec) {
  const r = rec || {};
  return {
    taxMode: r.taxMode || 'disabled',
    taxGroups: Array.isArray(r.taxGroups) ? r.taxGroups : [],
    walkInTaxGroupId: r.walkInTaxGroupId ?? null,
  };
}

/** Working state of the archive: enabled, age in years and months. */
/** The shop's contact fields ([record and state field, Settings input id]). */
export const SHOP_CONTACT_FIELDS = Object.freeze([
  ['businessAddress', 'setting-business-address'],
  ['businessPhone', 'setting-business-phone'],
  ['businessTaxNumber', 'setting-business-tax-number'],
]);

function ensureArchiveSettings() {
  if (!state.archiveSettings) state.archiveSettings = { enabled: true, years: 1, months: 12 };
  return state.archiveSettings;
}

/**
 * Takes a settings record's values into the working state: non-empty name
 * and slogan, the currency symbol even when empty (and into the currency
 * labels), the notes, the archive age and the tax configuration.
 */
export function applySettingsRecord(rec) {
  if (!rec) return;
  if (rec.businessName) state.currentBusinessTitle = rec.businessName;
  if (rec.businessSlogan) state.currentBusinessSlogan = rec.businessSlogan;
  for (const [field] of SHOP_CONTACT_FIELDS) state[field] = String(rec[field] ?? '');
  if (rec.invoiceNote !== undefined) state.defaultInvoiceNote = rec.invoiceNote;
  if (rec.statementNote !== undefined) state.defaultStatementNote = rec.statementNote;
  const archive = ensureArchiveSettings();
  if (rec.archiveYears !== undefined) archive.years = rec.archiveYears;
  if (Number.isInteger(Number(rec.archiveMonths)) && rec.archiveMonths !== null && rec.archiveMonths !== '') {
    archive.months = Number(rec.archiveMonths);
  }
  state.taxConfig = taxConfigOf(rec);
  if (rec.currencySymbol !== undefined) {
    state.currencySymbol = rec.currencySymbol ?? '';
    updateCurrencyDisplay();
  }
}

// Start-up completes the record field by field; the archive age follows
// from the older years setting when it has none of its own.
function fillDefaults(rec) {
  let filled = fillMissingFields('settings', rec, SETTINGS_STARTUP_FIELDS);
  if (rec.archiveMonths === undefined) {
    rec.archiveMonths = zavGetArchiveMonths(rec);
    filled = true;
  }
  return filled;
}

/**
 * Completes the settings record with its defaults (saved only when
 * something was missing) and sets the tax configuration.
 */
export async function loadTaxConfig() {
  const rec = await updateSettingsRecord(fillDefaults, 'settings defaults');
  state.taxConfig = taxConfigOf(rec);
  return state.taxConfig;
}

/**
 * Merges `patch` into the settings record, reloads the tax configuration,
 * recomputes the cart totals and redraws the tax view when it is shown.
 */
export async function saveTaxConfig(patch) {
  if (!zavRequireAdmin()) return false;
  await updateSettingsRecord((rec) => {
    Object.assign(rec, patch || {});
  });
  await loadTaxConfig();
  emit(EVENTS.taxChanged);
  return true;
}
