// The recovery folder through the host's named-file calls.

/**
 * The folder access object {put, get, del, list, atomic}. The host writes
 * each file to a temporary name and renames it, but a group of files is
 * not one step, so `atomic` is false.
 */
export function zavRcAdapter() {
  const s = globalThis.ZAVStorage;
  if (!s || typeof s.rcPut !== 'function') throw new Error('No recovery target configured');
  return {
    atomic: false,
    put(name, text) {
      if (!s.rcPut(name, text)) throw new Error('Could not write ' + name + ' to the recovery folder');
    },
    get(name) {
      const text = s.rcGet(name);
      return typeof text === 'string' && text !== '' ? text : null;
    },
    del(name) {
      if (!s.rcDelete(name)) throw new Error('Could not delete ' + name);
    },
    list() {
      const reply = s.rcList();
      if (typeof reply !== 'string' || reply === 'ERR') throw new Error('Could not read the recovery folder');
      const names = JSON.parse(reply);
      if (!Array.isArray(names)) throw new Error('Could not read the recovery folder');
      return names;
    },
  };
}
