// The database layout: fifteen stores of records plus the slim copies of
// invoices, their keys and indexes, and the upgrade that brings an older
// database up to date. Records are never deleted; the only changes an
// upgrade makes are the derived data of invoices: their statistics keys
// (stats-keys.js) and their slim copies (db-derived.js).
import { zavStatKeys, STAT_KEYS } from '../lib/stats-keys.js';
import { zavSlimSale } from '../lib/slim-sale.js';
import { SLIM_STORE } from './db-derived.js';

export const DB_NAME = 'ZAV_Enterprises_DB_v7';
export const DB_VERSION = 18;

/** The slim copies by customer and the credit still added (version 18): a customer's owing invoices. */
export const CUSTOMER_CREDIT = 'customer_credit';

/**
 * Store name -> {autoIncrement, indexes: [[name, keyPath, options]]}. Every
 * index is non-unique; only the statistics keys are multi-entry. Order
 * matters: stores are created in it.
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
      [STAT_KEYS, STAT_KEYS, { multiEntry: true }],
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
  // Derived: written beside every invoice write, never backed up (version 14).
  [
    SLIM_STORE,
    false,
    [
      ['date', 'date'],
      [STAT_KEYS, STAT_KEYS, { multiEntry: true }],
      [CUSTOMER_CREDIT, ['customerId', 'creditAdded']],
    ],
  ],
].map(([name, autoIncrement, indexes]) => ({ name, autoIncrement, indexes }));

// The till's day records (version 16): one per till and local day, read by day.
export const DAY_SESSIONS = { name: 'day_sessions', autoIncrement: true, indexes: [['day', 'day']] };

export const STORE_NAMES = [...STORES.map((s) => s.name), DAY_SESSIONS.name];

function createStore(db, def) {
  const store = db.createObjectStore(def.name, { keyPath: 'id', autoIncrement: def.autoIncrement });
  for (const [index, keyPath, options] of def.indexes) store.createIndex(index, keyPath, { unique: false, ...options });
}

// Indexes that later versions added to stores an older database already has.
const LATE_INDEXES = [
  ['sales', 'paymentMethod', 'paymentMethod'], // version 10
  ['credit_notes', 'type_date', ['type', 'date']], // version 11
  ['sales', STAT_KEYS, STAT_KEYS, { multiEntry: true }], // version 13
];

// Indexes of an earlier layout of the statistics keys (version 12).
const OLD_INDEXES = [
  ['sales', 'payDays'],
  ['sales', 'owing'],
];

// Version 13 derives the statistics keys and version 14 the slim copies;
// invoices stored before get them here. Version 15 fills the keys again,
// their days being local days now (of the zone at upgrade time), with the
// slim copies of the invoices whose keys change. The upgrade holds the
// loader on screen, so it reads in getAll batches (one request per batch,
// not one cursor step per invoice), asks for the next batch before writing
// this one's, and rewrites only the invoices whose keys change: those with
// side payments or credit still owed.
export const FILL_BATCH = 2000;

// `progress(done, total)` hears how many invoices were read after each batch.
export function fillDerived(tx, { keys = true, slim = true } = {}, batch = FILL_BATCH, progress = () => {}) {
  const store = tx.objectStore('sales');
  const copies = tx.objectStoreNames.contains(SLIM_STORE) ? tx.objectStore(SLIM_STORE) : null;
  let total = null;
  let done = 0;
  const counting = store.count();
  counting.onsuccess = () => {
    total = counting.result;
    progress(done, total);
  };
  const read = (after) => {
    const request = store.getAll(after === undefined ? null : IDBKeyRange.lowerBound(after, true), batch);
    request.onsuccess = () => {
      const invoices = request.result;
      done += invoices.length;
      progress(done, total);
      if (invoices.length === batch) read(invoices[invoices.length - 1].id);
      for (const invoice of invoices) {
        const changed = keys && zavStatKeys(invoice);
        if (changed) store.put(invoice);
        if (copies && (slim || changed)) copies.put(zavSlimSale(invoice));
      }
    };
  };
  read(undefined);
}

/**
 * Runs inside the upgrade transaction: creates missing stores, adds the late
 * indexes to existing ones, drops the indexes the statistics keys had in
 * version 12, and fills what older versions lacked: the invoices' statistics
 * keys before 13 (and again before 15), their slim copies before 14. Never
 * deletes a record. `progress({step, done, total})` hears how far the
 * invoices are.
 */
export function upgradeSchema(db, tx, oldVersion = 0, progress = () => {}) {
  const hadSales = db.objectStoreNames.contains('sales');
  for (const def of STORES) {
    if (!db.objectStoreNames.contains(def.name)) createStore(db, def);
  }
  for (const [storeName, index, keyPath, options] of LATE_INDEXES) {
    try {
      const store = tx.objectStore(storeName);
      if (!store.indexNames.contains(index)) store.createIndex(index, keyPath, { unique: false, ...options });
    } catch (err) {
      console.error('Index upgrade failed:', err);
    }
  }
  for (const [storeName, index] of OLD_INDEXES) {
    const store = tx.objectStore(storeName);
    if (store.indexNames.contains(index)) store.deleteIndex(index);
  }
  if (hadSales && oldVersion < 15) {
    progress({ step: 'invoices', done: 0, total: null });
    fillDerived(tx, { keys: true, slim: oldVersion < 14 }, FILL_BATCH, (done, total) =>
      progress({ step: 'invoices', done, total }),
    );
  }
  if (oldVersion < 16 && !db.objectStoreNames.contains(DAY_SESSIONS.name)) createStore(db, DAY_SESSIONS);
  // Version 17: an invoice made from a self order is found by the order's
  // cloud key, so an order is never invoiced twice.
  if (oldVersion < 17) {
    const sales = tx.objectStore('sales');
    if (!sales.indexNames.contains('selfOrderId')) sales.createIndex('selfOrderId', 'selfOrderId', { unique: false });
  }
  // Version 18: the account cover of a register page reads only its
  // customers' owing invoices. The database builds the index itself, in
  // one step the loader can only name.
  if (oldVersion < 18 && db.objectStoreNames.contains(SLIM_STORE)) {
    const slim = tx.objectStore(SLIM_STORE);
    if (!slim.indexNames.contains(CUSTOMER_CREDIT)) {
      progress({ step: 'invoices', done: 0, total: null });
      slim.createIndex(CUSTOMER_CREDIT, ['customerId', 'creditAdded'], { unique: false });
    }
  }
}
