// The 15-minute read caches and what a write to each store makes stale.
// A cache is a named slot; its generation counter moves on every drop, so a
// load that started before a write can never store its (old) result.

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
function zavCacheDrop(name) {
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

/** The caches a write to `store` makes stale (every cache without a store). */
function staleCachesFor(store) {
  if (!store) return [...new Set([...CACHE_NAMES, ...slots.keys(), ...generations.keys()])];
  if (NOTHING_STALE.has(store)) return [];
  return STALE_BY_STORE[store] || ['lists'];
}

/** Drops what a write to `store` makes stale; no store drops every cache. */
export function invalidateCache(store) {
  for (const name of staleCachesFor(store)) zavCacheDrop(name);
}
