// Operations that markup handlers, host callbacks and the console call by
// name are also put on `window`. Under Node (tests) there is no window.

/** Puts every entry of `names` on `window`. */
export function expose(names) {
  if (typeof window === 'undefined') return;
  for (const [name, value] of Object.entries(names)) window[name] = value;
}
