// The backup file's layout: which stores it holds and in what order, the
// `_meta` member, the file name, and the rules a restore checks a file by.

import { localDayKey } from './ranges.js';

/** Stores in the order a backup writes them. */
export const ZAV_RC_STORES = Object.freeze([
  'users',
  'products',
  'customers',
  'suppliers',
  'sales',
  'drafts',
  'lto',
  'branches',
  'business_names',
  'inventory_logs',
  'trash',
  'settings',
  'archived_summaries',
  'credit_notes',
  'day_sessions',
]);

/** Records per read while writing a backup, and per write while restoring. */
export const ZAV_RC_BATCH = 1000;

/** Stores a restore may write, in the order the choice dialog lists them. Accounts are never restored. */
export const VALID_STORES = Object.freeze(ZAV_RC_STORES.filter((s) => s !== 'users'));

/** History stores: the only ones that can be emptied without being restored. */
export const HIST_WIPE = Object.freeze([
  'sales',
  'credit_notes',
  'inventory_logs',
  'drafts',
  'trash',
  'archived_summaries',
]);

export const STORE_LABELS = Object.freeze({
  products: 'Products',
  customers: 'Customers',
  suppliers: 'Suppliers',
  settings: 'Settings',
  branches: 'Branches',
  business_names: 'Business Names',
  lto: 'Offers (LTO)',
  sales: 'Invoices',
  credit_notes: 'Credit Notes',
  inventory_logs: 'Stock Logs',
  drafts: 'Drafts',
  trash: 'Recycle Bin',
  archived_summaries: 'Archived Summaries',
  day_sessions: 'Day Closes',
});

/** "ZAV_ENTERPRISES_BACKUP_YYYY-MM-DD.json" for the local date of `now`. */
export function backupFileName(now = new Date()) {
  return 'ZAV_ENTERPRISES_BACKUP_' + localDayKey(now) + '.json';
}

/** The `_meta` member a backup ends with. */
export function backupMeta({ version, db, dbVersion, counts, now = new Date() }) {
  return {
    app: 'ZAV',
    type: 'live_recovery',
    version: typeof version === 'string' && version ? version : '1.0',
    db,
    dbVersion,
    createdAt: now.toISOString(),
    counts,
  };
}

/** The highest key a backup may hold: numbering must stay far from the key generator's end. */
export const MAX_BACKUP_KEY = 2147483647;

/**
 * Whether `record` has a key its store takes as it is: in a store whose
 * keys the database generates, no `id` or a whole number from 1 to
 * MAX_BACKUP_KEY; in `settings` (keys given, never generated) a non-empty
 * text or such a number.
 */
export function backupKeyValid(store, record) {
  const id = record?.id;
  const wholeKey = Number.isInteger(id) && id >= 1 && id <= MAX_BACKUP_KEY;
  if (store === 'settings') return wholeKey || (typeof id === 'string' && id !== '');
  return id === undefined || wholeKey;
}

/**
 * Why one record of a backup cannot be written, or '' when it can.
 * `text` is the record's JSON text, `index` its 1-based place in its store.
 */
export function backupRecordProblem(store, index, text) {
  let record;
  try {
    record = JSON.parse(text);
  } catch {
    return `Backup is damaged: record ${index} of "${store}" is not valid JSON. Nothing was changed.`;
  }
  if (!backupKeyValid(store, record)) {
    return `Backup is damaged: record ${index} of "${store}" has an invalid key. Nothing was changed.`;
  }
  return '';
}

/** The refusal of a file that names a store twice: a restore would keep only one copy. */
export const storeTwiceProblem = (store) =>
  `Backup is damaged: "${store}" appears twice in the file. Nothing was changed.`;

/**
 * Why a scanned file must not be restored, or '' when it may be: the first
 * record or store that cannot be written (`problem`, from the scan), totals
 * that disagree with `_meta`, or no store a restore knows. `found` is store
 * -> records found, `meta` the parsed `_meta`.
 */
export function backupVerdict(found, meta, problem) {
  if (problem) return problem;
  const expected = meta && typeof meta === 'object' ? meta.counts : null;
  if (expected && typeof expected === 'object') {
    for (const [store, want] of Object.entries(expected)) {
      const have = found[store] || 0;
      if (Number(want) !== have) {
        return `Backup is damaged: "${store}" should have ${want} records but the file has ${have}.`;
      }
    }
  }
  if (!VALID_STORES.some((s) => Object.hasOwn(found, s))) return 'No recognised data found in this file.';
  return '';
}

// Sign-in secrets: a hash can be attacked off the till and a backup password
// signs in as its user. Accounts are never restored, so files need none of it.
const USER_SECRETS = ['password', 'backupPassword', 'sessions', 'signInFailures'];

/** A stored record as a backup file writes it: user records without their secrets. */
export function backupRecord(store, record) {
  if (store !== 'users' || !record || typeof record !== 'object') return record;
  const out = { ...record };
  for (const field of USER_SECRETS) delete out[field];
  return out;
}

/** The store names as the restore's messages list them, or "none". */
const labelList = (stores) => (stores.length ? stores.map((s) => STORE_LABELS[s] || s).join(', ') : 'none');

/**
 * What the user is told when the second pass stops part-way: which stores
 * hold the file's data, which were emptied, which are as they were, and
 * the file to run again.
 */
export function restoreStoppedText({ reason, replaced, emptied, untouched, fileName }) {
  const file = fileName ? ` "${fileName}"` : '';
  return (
    `Restore stopped part-way: ${reason}\n\n` +
    `Replaced from the file: ${labelList(replaced)}.\n` +
    `Emptied or only partly written: ${labelList(emptied)}.\n` +
    `Left as they were: ${labelList(untouched)}.\n\n` +
    `Run Restore again with the same file${file}: it replaces the chosen data again from the start.`
  );
}

/**
 * Every restored record passes through here before it is written. The
 * statistics' range keys of invoices need nothing here: the data store
 * rebuilds them on every write to `sales`. Returns the record.
 */
export function normalizeRestoredRecord(store, record) {
  return record;
}

/** "business_names" -> "Business names": a store as the delete warning names it. */
export function storeWarningName(store) {
  const s = String(store).replace(/_/g, ' ');
  return s.charAt(0).toUpperCase() + s.slice(1);
}
