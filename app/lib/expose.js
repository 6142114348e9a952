// Operations that host callbacks and the console call by
// name are also put on `window`. Under Node (tests) there is no window.

/** Puts every entry of `names` on `window`. */
export function expose(names) {
  if (typeof window === 'undefined') return;
  for (const [name, value] of Object.entries(names)) window[name] = value;
}

/**
 * Puts each of `keys` of `obj` on `window` as a live field that can be read,
 * not assigned: the console sees the shared state, and it changes only
 * through the code that owns it.
 */
export function exposeReadOnly(obj, keys = Object.keys(obj)) {
  if (typeof window === 'undefined') return;
  for (const key of keys) Object.defineProperty(window, key, { get: () => obj[key], configurable: true });
}

/**
 * Puts each of `keys` of `obj` on `window` as a live field: reading or
 * assigning the window name reads or assigns the object's field.
 */
export function exposeFields(obj, keys = Object.keys(obj)) {
  if (typeof window === 'undefined') return;
  for (const key of keys) {
    Object.defineProperty(window, key, {
      get: () => obj[key],
      set: (value) => {
        obj[key] = value;
      },
      configurable: true,
    });
  }
}
