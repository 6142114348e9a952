// The shared lists most screens read (products, customers, suppliers,
// promotions, archived summaries, tax configuration), kept for 15 minutes
// in the "lists" cache; a commit to one of their stores patches it with the
// records it wrote, a write of the settings drops it.

import { state } from '../../store/state.js';
import { dbTx, isFallbackMode } from '../../store/db.js';
import { zavCacheGet, zavCachePut, zavCacheGeneration, zavCacheFollow, zavPatchList } from '../../store/cache.js';
import { normalizeLtoExpiry } from '../../store/promotions.js';
import { emit, EVENTS } from '../../lib/events.js';
import { applySettingsRecord, taxConfigOf, SETTINGS_ID } from './settings-record.js';

const LISTS = 'lists';

// Store -> state name of its list.
const LIST_STORES = [
  ['products', 'productsList'],
  ['customers', 'customersList'],
  ['suppliers', 'suppliersList'],
  ['lto', 'ltoPromos'],
  ['archived_summaries', 'archivedSummaries'],
];

zavCacheFollow(
  LISTS,
  LIST_STORES.map(([store]) => store),
  (entry, changes) => {
    const next = { ...entry };
    for (const change of changes) {
      const name = LIST_STORES.find(([store]) => store === change.store)[1];
      next[name] = zavPatchList(entry[name] || [], change);
    }
    return next;
  },
);

function fromCache(entry) {
  for (const [, name] of LIST_STORES) state[name] = entry[name];
  state.taxConfig = entry.taxConfig;
}

const READ_STORES = [...LIST_STORES.map(([store]) => store), 'settings'];

// Reads begun at start-up, taken by the first load: {generation, reading}.
let early = null;

// Every list store's getAll in one transaction; the requests once it has
// completed. Their results are taken from them only when wanted: turning
// tens of thousands of products into objects is work for the page, which
// should not come before the sign-in card is drawn.
function readAllEarly() {
  return new Promise((resolve, reject) => {
    const tx = state.db.transaction(READ_STORES, 'readonly');
    const requests = READ_STORES.map((store) => tx.objectStore(store).getAll());
    tx.oncomplete = () => resolve(requests);
    tx.onabort = () => reject(tx.error || new Error('Reading the shared lists was aborted'));
  });
}

/**
 * Starts reading the shared lists at start-up, so the database works on
 * them while the sign-in card is made; the first refreshAllData takes them
 * (unless a write came first). Without IndexedDB nothing is started.
 */
export function startListReads() {
  if (isFallbackMode() || !state.db || early) return;
  let reading;
  try {
    reading = readAllEarly();
  } catch (err) {
    console.warn('Shared lists not read early:', err);
    return;
  }
  reading.catch(() => {}); // the load that takes it reads again
  early = { generation: zavCacheGeneration(LISTS), reading };
}

// The early reads' results, or null when there are none to take, a write
// came since they began or a fresh read is asked for.
async function takeEarly(generation, force) {
  const taken = early;
  early = null;
  if (!taken || force || taken.generation !== generation) return null;
  try {
    return (await taken.reading).map((r) => r.result);
  } catch (err) {
    console.warn('Shared lists read again:', err);
    return null;
  }
}

const readAll = () => Promise.all(READ_STORES.map((store) => dbTx(store, 'readonly', (s) => s.getAll())));

/**
 * Fills the shared lists and the settings working state. Within 15 minutes
 * of the last load (and no write since) the cached lists are used and no
 * store is read, unless `force` is true.
 */
export async function refreshAllData(force) {
  if (force !== true) {
    const hit = zavCacheGet(LISTS);
    if (hit) {
      fromCache(hit);
      emit(EVENTS.listsLoaded);
      return;
    }
  }
  const generation = zavCacheGeneration(LISTS);
  const results = (await takeEarly(generation, force === true)) || (await readAll());
  LIST_STORES.forEach(([, name], i) => {
    state[name] = results[i] || [];
  });
  // Statuses follow the dates; changed ones are saved (which drops the cache
  // again, so the next call reads the saved state).
  normalizeLtoExpiry(true, { promos: state.ltoPromos });

  const settingsRows = results[LIST_STORES.length] || [];
  const rec = settingsRows.find((r) => r && r.id === SETTINGS_ID) || settingsRows.find((r) => r && r.id !== undefined);
  if (rec) {
    applySettingsRecord(rec);
  } else if (!state.taxConfig) {
    state.taxConfig = taxConfigOf(null);
  }
  const entry = { taxConfig: state.taxConfig };
  for (const [, name] of LIST_STORES) entry[name] = state[name];
  zavCachePut(LISTS, entry, generation);
  emit(EVENTS.listsLoaded);
}
