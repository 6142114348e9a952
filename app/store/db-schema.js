// The database layout: fourteen stores, their keys and indexes, and the
// upgrade that brings an older database up to date without touching records.

export const DB_NAME = 'ZAV_Enterprises_DB_v7';
export const DB_VERSION = 11;

/**
 * Store name -> {autoIncrement, indexes: [[name, keyPath]]}. Every index is
 * non-unique and single-valued. Order matters: stores are created in it.
 */
export const STORES = [
  ['products', true, []],
  ['customers', true, []],
  ['suppliers', true, []],
  [
    'sales',
    true,
    [
      ['date', 'date'],
      ['customerId', 'customerId'],
      ['paymentMethod', 'paymentMethod'],
    ],
  ],
  [
    'inventory_logs',
    true,
    [
      ['date', 'date'],
      ['productId', 'productId'],
    ],
  ],
  ['lto', true, []],
  ['settings', false, []],
  ['users', true, []],
  ['trash', true, []],
  ['drafts', true, []],
  ['archived_summaries', true, []],
  [
    'credit_notes',
    true,
    [
      ['date', 'date'],
      ['customerId', 'customerId'],
      ['originalInvoiceId', 'originalInvoiceId'],
      ['type_date', ['type', 'date']],
    ],
  ],
  ['branches', true, []],
  ['business_names', true, []],
].map(([name, autoIncrement, indexes]) => ({ name, autoIncrement, indexes }));

export const STORE_NAMES = STORES.map((s) => s.name);

// Indexes that later versions added to stores an older database already has.
const LATE_INDEXES = [
  ['sales', 'paymentMethod', 'paymentMethod'], // version 10
  ['credit_notes', 'type_date', ['type', 'date']], // version 11
];

/**
 * Runs inside the upgrade transaction: creates missing stores, then adds the
 * late indexes to existing ones. Never deletes or rewrites anything.
 */
export function upgradeSchema(db, tx) {
  for (const spec of STORES) {
    if (db.objectStoreNames.contains(spec.name)) continue;
    const store = db.createObjectStore(spec.name, { keyPath: 'id', autoIncrement: spec.autoIncrement });
    for (const [index, keyPath] of spec.indexes) store.createIndex(index, keyPath, { unique: false });
  }
  for (const [storeName, index, keyPath] of LATE_INDEXES) {
    try {
      const store = tx.objectStore(storeName);
      if (!store.indexNames.contains(index)) store.createIndex(index, keyPath, { unique: false });
    } catch (err) {
      console.error('Index upgrade failed:', err);
    }
  }
}
