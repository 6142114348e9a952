// Web Storage reads and writes for the safety jobs' small marks: storage that
// is full, blocked or missing reads as absent and loses only the mark.

export function readKey(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Stores `value`; null removes the key. */
export function writeKey(key, value) {
  try {
    if (value === null) globalThis.localStorage?.removeItem(key);
    else globalThis.localStorage?.setItem(key, value);
  } catch {
    /* the in-memory state still holds */
  }
}
