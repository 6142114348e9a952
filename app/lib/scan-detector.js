// Tells a keyboard-wedge scanner from a person: a scanner types its code as
// a burst of keys, each within a few milliseconds of the last, then Enter.
// No DOM: the caller hands in each key with its time.

/** Longest pause between two keys of one scan. */
export const SCAN_MAX_GAP_MS = 50;
/** Shortest code taken as a scan (SKUs can be short). */
export const SCAN_MIN_LENGTH = 3;

// Keys a scanner presses along with the characters; they neither add nor break a burst.
const MODIFIERS = new Set(['Shift', 'CapsLock']);

/**
 * A detector for one page. `key(key, time, inField)` takes a keydown's
 * `key`, its time in ms and whether a text field had the focus; it returns
 * the scanned code when that key was the Enter that ends a scan, else null.
 */
export function createScanDetector({ maxGapMs = SCAN_MAX_GAP_MS, minLength = SCAN_MIN_LENGTH } = {}) {
  let chars = '';
  let last = -Infinity;
  const reset = () => {
    chars = '';
    last = -Infinity;
  };
  return {
    key(key, time, inField = false) {
      // Keys into a field are the field's own: it gets the whole code.
      if (inField) {
        reset();
        return null;
      }
      if (MODIFIERS.has(key)) return null;
      const fast = time - last <= maxGapMs;
      if (key === 'Enter') {
        const code = fast && chars.length >= minLength ? chars : null;
        reset();
        return code;
      }
      if (typeof key !== 'string' || key.length !== 1) {
        reset();
        return null;
      }
      chars = fast ? chars + key : key;
      last = time;
      return null;
    },
    reset,
  };
}
