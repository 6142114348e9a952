// Facilities that a lower layer may call but does not own (live recovery,
// catalogue publishing, the sign-in overlay, ...). The owner either provides
// its operation here or exposes it on `window`; a caller that finds neither
// simply does without it.

const provided = new Map();

/** Registers `fn` as the facility `name`. */
export function provide(name, fn) {
  if (typeof fn !== 'function') throw new TypeError(`facility ${name} must be a function`);
  provided.set(name, fn);
}

/**
 * The facility `name`, or null when nobody offers it. `self` is skipped so a
 * hand-off point exposed under the same name never finds itself.
 */
export function facility(name, self) {
  const own = provided.get(name);
  if (own && own !== self) return own;
  const g = globalThis[name];
  return typeof g === 'function' && g !== self ? g : null;
}

/** Calls the facility when it exists; returns its result or undefined. */
export function callFacility(name, ...args) {
  const fn = facility(name);
  return fn ? fn(...args) : undefined;
}
