// Makes the n-th call of the named IndexedDB methods throw, to show that an
// operation meeting a fault at any step leaves every store as it was.

/**
 * `store` and `index`: the IDBObjectStore and IDBIndex methods to count.
 * Returns {restore(), calls()}; the thrown message starts with
 * "injected fault at call <n>".
 */
export function injectFault(n, { store = [], index = [] } = {}) {
  const targets = [
    [globalThis.IDBObjectStore.prototype, store],
    [globalThis.IDBIndex.prototype, index],
  ];
  const saved = [];
  let calls = 0;
  for (const [proto, methods] of targets) {
    for (const m of methods) {
      const orig = proto[m];
      saved.push([proto, m, orig]);
      proto[m] = function injected(...args) {
        calls += 1;
        if (calls === n) throw new Error(`injected fault at call ${n} (${m} on ${this.name})`);
        return orig.apply(this, args);
      };
    }
  }
  return {
    restore: () => saved.forEach(([proto, m, orig]) => (proto[m] = orig)),
    calls: () => calls,
  };
}
