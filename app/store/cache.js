// The 15-minute read caches and what a write to each store makes stale.
// A cache is a named slot; its generation counter moves on every drop, so a
// load that started before a write can never store its (old) result. A
// cache that follows its stores is patched with the records a commit wrote
// instead of being dropped, so a screen opened after a sale reads nothing.

export const CACHE_TTL_MS = 15 * 60 * 1000;

/**
 * Cache names: "sales" (slim invoices), "credit_notes", "inventory_logs"
 * (stock log screen), "deadstock" (dead-stock result), "lists" (the shared
 * lists of refreshAllData).
 */
export const CACHE_NAMES = ['sales', 'credit_notes', 'inventory_logs', 'deadstock', 'lists'];

const NOTHING_STALE = new Set(['trash', 'drafts', 'users', 'branches', 'business_names']);
const STALE_BY_STORE = {
  sales: ['sales', 'deadstock'],
  inventory_logs: ['inventory_logs', 'deadstock'],
  credit_notes: ['credit_notes'],
};

const slots = new Map(); // name -> {value, at}
const generations = new Map();
const inflight = new Map(); // name -> {generation, promise}

const now = () => Date.now();

/** Current generation of a cache (changes whenever it is dropped). */
export function zavCacheGeneration(name) {
  return generations.get(name) || 0;
}

/** The cached value while younger than 15 minutes, else undefined. */
export function zavCacheGet(name) {
  const slot = slots.get(name);
  if (!slot) return undefined;
  if (now() - slot.at >= CACHE_TTL_MS) {
    slots.delete(name);
    return undefined;
  }
  return slot.value;
}

/**
 * Stores a value. With `generation` (read before the load began) nothing is
 * stored when the cache was dropped meanwhile. Returns whether it stored.
 */
export function zavCachePut(name, value, generation) {
  if (generation !== undefined && generation !== zavCacheGeneration(name)) return false;
  slots.set(name, { value, at: now() });
  return true;
}

/** Drops one cache by name. */
export function zavCacheDrop(name) {
  slots.delete(name);
  inflight.delete(name);
  generations.set(name, zavCacheGeneration(name) + 1);
}

/**
 * The cached value, or the result of `load()` (stored unless a write
 * dropped the cache while it ran). Concurrent callers share one load.
 */
export function zavCached(name, load) {
  const hit = zavCacheGet(name);
  if (hit !== undefined) return Promise.resolve(hit);
  const generation = zavCacheGeneration(name);
  const running = inflight.get(name);
  if (running && running.generation === generation) return running.promise;
  const promise = new Promise((resolve) => resolve(load()))
    .then((value) => {
      zavCachePut(name, value, generation);
      return value;
    })
    .finally(() => {
      if (inflight.get(name)?.promise === promise) inflight.delete(name);
    });
  inflight.set(name, { generation, promise });
  return promise;
}

/**
 * What one commit changed in one store, as the write path collects it:
 * `all` (cleared first), deleted key `ranges` (IDBKeyRange), then `changes` (key ->
 * record, null when deleted) in key order of application; `overflow` when
 * too many records were written to keep them. For a cache that asked for
 * them, `before` holds what each written key held before the commit (null:
 * nothing); a key missing from it held something unknown.
 * @typedef {{store: string, all: boolean, ranges: {lower: any, upper: any}[], changes: Map<any, any>|null, before?: Map<any, any>, overflow?: boolean}} StoreChanges
 */

const followers = new Map(); // cache name -> {stores, patch}

/**
 * Lets cache `name` follow writes to `stores`: on each commit that wrote
 * one, `patch(value, changes)` gives the new value from the cached one and
 * the {@link StoreChanges} of those stores (a throw drops the cache). With
 * `old` the write path also reads what each written key held before.
 */
export function zavCacheFollow(name, stores, patch, { old = false } = {}) {
  followers.set(name, { stores: new Set(stores), patch, old });
}

/** Whether some cache follows writes to `store` (its write path keeps the records). */
export const zavCacheFollows = (store) => [...followers.values()].some((f) => f.stores.has(store));

/** Whether some cache following `store` holds a value and needs the records its writes overwrite. */
export const zavCacheWantsOld = (store) =>
  [...followers].some(([name, f]) => f.old && f.stores.has(store) && slots.get(name)?.value !== undefined);

const follows = (name, store) => Boolean(store && followers.get(name)?.stores.has(store));

/**
 * Patches each following cache with what a commit changed. A load that
 * began before it can no longer store its result: the slot holds the
 * truth from now on (or nothing, when it could not be patched).
 * @param {StoreChanges[]} changed
 */
export function zavCachePatch(changed) {
  for (const [name, { stores, patch }] of followers) {
    const mine = changed.filter((c) => stores.has(c.store));
    if (!mine.length) continue;
    const slot = slots.get(name);
    zavCacheDrop(name);
    if (!slot || mine.some((c) => c.overflow || !c.changes)) continue;
    try {
      slots.set(name, { value: patch(slot.value, mine), at: slot.at });
    } catch (err) {
      console.warn(`Cache ${name} not patched:`, err);
    }
  }
}

const cmpKeys = (a, b) => globalThis.indexedDB.cmp(a, b);

/**
 * A store's records in key order (as getAll gives them) after `changes`:
 * a new array; `keyOf` reads a record's key, `map` turns a written record
 * into the cached one.
 * @param {any[]} list
 * @param {StoreChanges} change
 */
export function zavPatchList(list, change, { keyOf = (r) => r?.id, map = (r) => r } = {}) {
  let out = change.all ? [] : list;
  if (change.ranges.length) out = out.filter((r) => !change.ranges.some((range) => range.includes(keyOf(r))));
  if (!change.changes.size) return out === list ? list.slice() : out;
  const at = new Map(out.map((r, i) => [keyOf(r), i]));
  out = out.slice();
  const gone = new Set();
  let sorted = true;
  for (const [key, record] of change.changes) {
    const i = at.get(key);
    if (record === null) {
      if (i !== undefined) gone.add(i);
    } else if (i !== undefined) {
      out[i] = map(record);
      gone.delete(i);
    } else {
      if (out.length && cmpKeys(key, keyOf(out[out.length - 1])) < 0) sorted = false;
      at.set(key, out.length);
      out.push(map(record));
    }
  }
  if (gone.size) out = out.filter((_, i) => !gone.has(i));
  return sorted ? out : out.sort((a, b) => cmpKeys(keyOf(a), keyOf(b)));
}

/** The caches a write to `store` makes stale (every cache without a store). */
function staleCachesFor(store) {
  if (!store) return [...new Set([...CACHE_NAMES, ...slots.keys(), ...generations.keys()])];
  if (NOTHING_STALE.has(store)) return [];
  const following = [...followers.keys()].filter((name) => follows(name, store));
  return [...new Set([...(STALE_BY_STORE[store] || ['lists']), ...following])];
}

/**
 * Drops what a write to `store` makes stale; no store drops every cache.
 * With `patched` the caches that follow the store stay: its commit patches them.
 */
export function invalidateCache(store, { patched = false } = {}) {
  for (const name of staleCachesFor(store)) if (!patched || !follows(name, store)) zavCacheDrop(name);
}
