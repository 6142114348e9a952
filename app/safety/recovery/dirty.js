// The dirty map: which buckets of which stores the folder lacks. Marks come
// from the data store's commit notices and are saved to Web Storage in the
// same moment, so a crash right after a sale still leaves its bucket listed
// for the next start. A save moves the map into the in-flight map; what it
// could not write comes back.
import { on, EVENTS } from '../../lib/events.js';
import { ZAV_RC_STORES } from '../../lib/backup-format.js';
import { bucketOf, rangeBuckets } from '../../lib/rc-layout.js';
import { KEYS } from './rc-state.js';
import { readKey, writeKey } from '../web-storage.js';

export const ZAV_RC_DIRTY_CAP = 20000;

/** store -> {all, buckets: Set}; one for the marks waiting, one for those a save took. */
const dirty = new Map();
let inFlight = new Map();
let suspended = 0;

const entry = (map, store) => {
  if (!map.has(store)) map.set(store, { all: false, buckets: new Set() });
  return map.get(store);
};

function markBucket(map, store, bucket) {
  const e = entry(map, store);
  if (!e.all) e.buckets.add(bucket);
}

function markWhole(map, store) {
  const e = entry(map, store);
  e.all = true;
  e.buckets.clear();
}

/** Marks one bucket (a number or "o") of `store`. */
export const zavRcMarkBucket = (store, bucket) => markBucket(dirty, store, bucket);

/** Marks `store` wholly out of date. */
export const zavRcMarkStore = (store) => markWhole(dirty, store);

export function markAllStores() {
  for (const store of ZAV_RC_STORES) markWhole(dirty, store);
}

/** Marks from the commit notice of the data store (see store/db-marks.js). */
export function markCommitted(list) {
  if (suspended > 0) return false;
  let marked = false;
  for (const m of list) {
    if (!ZAV_RC_STORES.includes(m.store)) continue;
    marked = true;
    if (m.all) {
      markWhole(dirty, m.store);
      continue;
    }
    for (const key of m.keys) markBucket(dirty, m.store, bucketOf(key));
    for (const { lower, upper } of m.ranges) {
      const buckets = rangeBuckets(lower, upper);
      if (!buckets) markWhole(dirty, m.store);
      else for (const b of buckets) markBucket(dirty, m.store, b);
    }
  }
  return marked;
}

/** The saved form of the in-flight and waiting marks together. */
export function dirtyMapText() {
  const a = new Set();
  const m = {};
  let total = 0;
  for (const map of [inFlight, dirty]) {
    for (const [store, e] of map) {
      if (e.all) a.add(store);
      else if (e.buckets.size) {
        const list = (m[store] ||= []);
        for (const b of e.buckets) if (!list.includes(b)) list.push(b);
      }
    }
  }
  for (const store of a) delete m[store];
  for (const list of Object.values(m)) total += list.length;
  if (total > ZAV_RC_DIRTY_CAP) return JSON.stringify({ full: 1 });
  return JSON.stringify({ a: [...a], m });
}

export const saveDirtyMap = () => writeKey(KEYS.dirty, dirtyMapText());

/** Reads back a saved map (at load): every mark it lists is marked again. */
export function loadDirtyMap(text = readKey(KEYS.dirty)) {
  if (!text) return;
  let saved;
  try {
    saved = JSON.parse(text);
  } catch {
    return;
  }
  if (!saved || typeof saved !== 'object') return;
  if (saved.full) {
    markAllStores();
    return;
  }
  for (const store of Array.isArray(saved.a) ? saved.a : []) markWhole(dirty, store);
  for (const [store, list] of Object.entries(saved.m || {})) {
    if (Array.isArray(list)) for (const b of list) markBucket(dirty, store, b);
  }
}

/** Moves the waiting marks into the in-flight map and gives them as store -> {all, buckets}. */
export function takeDirty() {
  for (const [store, e] of dirty) {
    if (e.all) markWhole(inFlight, store);
    else for (const b of e.buckets) markBucket(inFlight, store, b);
  }
  dirty.clear();
  return inFlight;
}

/** The save is over: the in-flight marks go (a failed save first marks again what it did not write). */
export function endInFlight() {
  inFlight = new Map();
}

/** Forgets every mark, waiting or in flight, and the saved map (after a folder restore). */
export function forgetDirty() {
  dirty.clear();
  inFlight = new Map();
  writeKey(KEYS.dirty, null);
}

export const hasDirty = () => [...dirty.values()].some((e) => e.all || e.buckets.size);

/** While suspended (a folder restore runs), changes are not marked. */
export function suspendMarking() {
  suspended += 1;
}

/**
 * Listens to the data store's commits: marks, saves the map at once and
 * tells `onChange` (which schedules a save). `active()` says whether
 * changes are tracked now.
 */
export function watchCommits(active, onChange) {
  on(EVENTS.storeCommitted, (list) => {
    if (!active() || !markCommitted(list)) return;
    saveDirtyMap();
    onChange();
  });
  const saveHidden = () => {
    if (globalThis.document?.visibilityState === 'hidden') saveDirtyMap();
  };
  globalThis.addEventListener?.('pagehide', () => saveDirtyMap());
  globalThis.document?.addEventListener?.('visibilitychange', saveHidden);
}
