// Extension points: the archive and slimming jobs, which the background
// timers call and which the archive feature will supply with `provide`, and
// the self-order list, which the global search reads once the self-order
// screen provides it. Until then they find nothing and run nothing. A
// feature that exists is imported, not provided.

/** The names that may be provided. */
const EXTENSION_POINTS = Object.freeze([
  'runAutoArchive',
  'zavScheduleBackgroundArchive',
  'zavScheduleSlim',
  'zavSelfOrdersCached',
]);

const provided = new Map();

/** Registers `fn` as the extension point `name`. */
export function provide(name, fn) {
  if (!EXTENSION_POINTS.includes(name)) throw new Error(`no extension point ${name}`);
  if (typeof fn !== 'function') throw new TypeError(`extension ${name} must be a function`);
  provided.set(name, fn);
}

/** The operation provided for `name`, or null. */
export function facility(name) {
  return provided.get(name) || null;
}

/** Calls the provided operation when there is one; returns its result or undefined. */
export function callFacility(name, ...args) {
  const fn = facility(name);
  return fn ? fn(...args) : undefined;
}
