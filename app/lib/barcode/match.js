// Matching a group of runs against the module widths of a symbol pattern.

/** A run further than this from its pattern width (in modules) rules a pattern out. */
const MAX_RUN_DEVIATION = 0.78;
/** A symbol is read only when its mean deviation is below this. */
const MAX_SYMBOL_ERROR = 0.36;

/**
 * Mean deviation, in modules, of `pattern.length` runs starting at `at`
 * from `pattern`; Infinity when one run is too far off.
 * @param {number[]} w run widths
 * @param {number} at first run
 * @param {number[]} pattern module widths
 * @param {number} modules sum of `pattern`
 */
export function patternError(w, at, pattern, modules) {
  const k = pattern.length;
  if (at < 0 || at + k > w.length) return Infinity;
  let total = 0;
  for (let j = 0; j < k; j++) total += w[at + j];
  const unit = total / modules;
  let sum = 0;
  for (let j = 0; j < k; j++) {
    const dev = Math.abs(w[at + j] / unit - pattern[j]);
    if (dev > MAX_RUN_DEVIATION) return Infinity;
    sum += dev;
  }
  return sum / k;
}

/**
 * The best-matching pattern of `table` with an error below `limit`
 * ({index: -1} when none is). Ties go to the earlier entry.
 * @param {number[][]} table patterns of equal module count
 * @returns {{index: number, error: number}}
 */
export function bestPattern(w, at, table, modules, limit = MAX_SYMBOL_ERROR) {
  let index = -1;
  let error = limit;
  for (let i = 0; i < table.length; i++) {
    const e = patternError(w, at, table[i], modules);
    if (e < error) {
      error = e;
      index = i;
    }
  }
  return { index, error };
}

/** "3211" → [3, 2, 1, 1] */
export const widths = (text) => Array.from(text, Number);
