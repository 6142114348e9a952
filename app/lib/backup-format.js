// The backup file's layout: which stores it holds and in what order, the
// `_meta` member, the file name, and the rules a restore checks a file by.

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
});

/** "ZAV_ENTERPRISES_BACKUP_YYYY-MM-DD.json" for the UTC date of `now`. */
export function backupFileName(now = new Date()) {
  return 'ZAV_ENTERPRISES_BACKUP_' + now.toISOString().slice(0, 10) + '.json';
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

/**
 * Why a scanned file must not be restored, or '' when it may be: a record
 * that does not parse, totals that disagree with `_meta`, or no store a
 * restore knows. `found` is store -> records found, `badRecord` the first
 * record that did not parse ({store, index}), `meta` the parsed `_meta`.
 */
export function backupVerdict(found, meta, badRecord) {
  if (badRecord) {
    return `Backup is damaged: record ${badRecord.index} of "${badRecord.store}" is not valid JSON. Nothing was changed.`;
  }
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
