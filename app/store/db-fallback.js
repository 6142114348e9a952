// Fallback mode: when the web view has no IndexedDB each store is one JSON
// list in local storage ("zav_ls_" + store); settings is one object. Every
// call re-reads the key and every write saves it again before resolving.

const PREFIX = 'zav_ls_';

/** The local storage key that holds a store in fallback mode. */
export const fallbackKey = (storeName) => PREFIX + storeName;

function storage() {
  return globalThis.localStorage;
}

function readList(name) {
  const raw = storage().getItem(PREFIX + name);
  if (!raw) return [];
  const list = JSON.parse(raw);
  return Array.isArray(list) ? list : [];
}

function readSettings() {
  const raw = storage().getItem(PREFIX + 'settings');
  const obj = raw ? JSON.parse(raw) : {};
  return obj && typeof obj === 'object' && !Array.isArray(obj) ? obj : {};
}

const save = (name, value) => storage().setItem(PREFIX + name, JSON.stringify(value));

function nextId(list) {
  let max = 0;
  for (const r of list) if (typeof r?.id === 'number' && r.id > max) max = r.id;
  return max + 1;
}

// The promise form keeps a quota error from escaping synchronously.
const later = (work) => new Promise((resolve) => resolve(work()));

function settingsStore() {
  const replace = (item) =>
    later(() => {
      save('settings', item);
      return item?.id ?? 1;
    });
  return {
    getAll: () => later(() => [readSettings()]),
    get: () => later(() => readSettings()),
    add: replace,
    put: replace,
    delete: () => Promise.resolve(undefined),
    clear: () =>
      later(() => {
        save('settings', {});
      }),
    count: () => Promise.resolve(1),
  };
}

/**
 * The store object handed to a dbTx function in fallback mode: getAll, get,
 * add, put, delete (plus clear and count), each returning a promise.
 * `get` compares ids exactly: "5" does not find 5.
 */
export function fallbackStore(name) {
  if (name === 'settings') return settingsStore();
  const write = (item, replace) =>
    later(() => {
      const list = readList(name);
      const record = { ...item };
      if (record.id === undefined || record.id === null) record.id = nextId(list);
      const at = replace ? list.findIndex((r) => r?.id === record.id) : -1;
      if (at >= 0) list[at] = record;
      else list.push(record);
      save(name, list);
      return record.id;
    });
  return {
    getAll: () => later(() => readList(name)),
    get: (id) => later(() => readList(name).find((r) => r?.id === id)),
    add: (item) => write(item, false),
    put: (item) => write(item, true),
    delete: (id) =>
      later(() => {
        save(
          name,
          readList(name).filter((r) => r?.id !== id),
        );
      }),
    clear: () =>
      later(() => {
        save(name, []);
      }),
    count: () => later(() => readList(name).length),
  };
}
