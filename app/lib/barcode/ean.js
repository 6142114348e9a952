// EAN-13 (UPC-A is an EAN-13 whose first digit is 0) and EAN-8 on one line.
import { bestPattern, widths } from './match.js';
import { spaceAt, spaceBefore } from './runs.js';

/** Odd-parity ("L") digits, space first; the right half uses the same widths bar first. */
const ODD = ['3211', '2221', '2122', '1411', '1132', '1231', '1114', '1312', '1213', '3112'].map(widths);
/** Even-parity ("G") digits: the odd widths read backwards. */
const EVEN = ODD.map((p) => p.slice().reverse());
/** Parity of the six left digits (bit set = even), by the leading digit. */
const LEADING = [0b000000, 0b001011, 0b001101, 0b001110, 0b010011, 0b011001, 0b011100, 0b010101, 0b010110, 0b011010];

const GUARD_MIN = 0.55;
const GUARD_MAX = 1.6;
const QUIET_BEFORE = 2.5;
const QUIET_AFTER = 2.2;
const DIGIT_MIN = 0.72;
const DIGIT_MAX = 1.38;

/** Mean width of `count` runs at `at` when each is within the guard band of it, else 0. */
function guardWidth(w, at, count) {
  if (at + count > w.length) return 0;
  let sum = 0;
  for (let j = 0; j < count; j++) sum += w[at + j];
  const mean = sum / count;
  for (let j = 0; j < count; j++) {
    if (w[at + j] < GUARD_MIN * mean || w[at + j] > GUARD_MAX * mean) return 0;
  }
  return mean;
}

/**
 * One digit of 4 runs at `at`: its value, plus 10 when it matched the even
 * table; -1 when unreadable. `unit` is the start guard's run width.
 */
function readDigit(w, at, unit, withEven) {
  if (at + 4 > w.length) return -1;
  const total = w[at] + w[at + 1] + w[at + 2] + w[at + 3];
  if (total < DIGIT_MIN * 7 * unit || total > DIGIT_MAX * 7 * unit) return -1;
  const odd = bestPattern(w, at, ODD, 7);
  if (!withEven) return odd.index;
  const even = bestPattern(w, at, EVEN, 7);
  if (even.index >= 0 && even.error < odd.error) return even.index + 10;
  return odd.index;
}

/** Reads `count` digits from `at`; null when one fails. Parity bits go to `out.parity`. */
function readHalf(w, at, count, unit, withEven, out) {
  const digits = [];
  let parity = 0;
  for (let k = 0; k < count; k++) {
    const d = readDigit(w, at + 4 * k, unit, withEven);
    if (d < 0) return null;
    parity = (parity << 1) | (d >= 10 ? 1 : 0);
    digits.push(d % 10);
  }
  out.parity = parity;
  return digits;
}

/** True when the last digit is the check digit of the others (weights 3 and 1 from the right). */
function eanCheckOk(digits) {
  let sum = 0;
  const n = digits.length;
  for (let k = n - 2, weight = 3; k >= 0; k--, weight = 4 - weight) sum += digits[k] * weight;
  return (10 - (sum % 10)) % 10 === digits[n - 1];
}

/** Reads the symbol whose start guard is at run `i` ({text, format} or null). */
function readAt(line, i, unit, half) {
  const { w } = line;
  const is13 = half === 6;
  const out = { parity: 0 };
  const left = readHalf(w, i + 3, half, unit, is13, out);
  if (!left) return null;
  let lead = [];
  if (is13) {
    const first = LEADING.indexOf(out.parity);
    if (first < 0) return null;
    lead = [first];
  }
  const centre = i + 3 + 4 * half;
  if (!guardWidth(w, centre, 5)) return null;
  const right = readHalf(w, centre + 5, half, unit, false, out);
  if (!right) return null;
  const end = centre + 5 + 4 * half;
  const endUnit = guardWidth(w, end, 3);
  if (!endUnit || spaceAt(line, end + 3) < QUIET_AFTER * endUnit) return null;
  const digits = lead.concat(left, right);
  if (!eanCheckOk(digits)) return null;
  return { text: digits.join(''), format: is13 ? 'ean_13' : 'ean_8' };
}

/**
 * First EAN-13 or EAN-8 on the line.
 * @param {import('./runs.js').RunLine} line
 * @returns {{text: string, format: string}|null}
 */
export function decodeEan(line) {
  const { w } = line;
  for (let i = 0; i + 43 <= w.length; i += 2) {
    const unit = guardWidth(w, i, 3);
    if (!unit || spaceBefore(line, i) < QUIET_BEFORE * unit) continue;
    const found = readAt(line, i, unit, 6) || readAt(line, i, unit, 4);
    if (found) return found;
  }
  return null;
}
