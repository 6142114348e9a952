// Code 39 on one line: nine runs per character, three of them wide.
import { spaceAt, spaceBefore } from './runs.js';

const ALPHABET = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*';
/** Wide elements of each character of ALPHABET, first run in the top bit. */
const PATTERNS = [
  0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00d,
  0x10c, 0x04c, 0x01c, 0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, 0x181, 0x0c1, 0x1c0, 0x091,
  0x190, 0x0d0, 0x085, 0x184, 0x0c4, 0x0a8, 0x0a2, 0x08a, 0x02a, 0x094,
];
const BY_PATTERN = new Map(PATTERNS.map((p, i) => [p, ALPHABET[i]]));

const WIDE_SPLIT = 1.35;
/** Quiet zone on either side of a label, in narrow widths. */
const QUIET_NARROW = 5;
/** Neighbouring characters of one label are close in width. */
const CHAR_WIDTH_MIN = 0.7;
const CHAR_WIDTH_MAX = 1.4;

/**
 * The character of 9 runs at `at` with its total and narrow width, or null.
 * @returns {{ch: string, total: number, narrow: number}|null}
 */
function readChar(w, at) {
  if (at + 9 > w.length) return null;
  // The four widest runs, without sorting (this runs at every bar of every line).
  let a = 0,
    b = 0,
    c = 0,
    d = 0;
  for (let j = at; j < at + 9; j++) {
    const r = w[j];
    if (r > a) {
      d = c;
      c = b;
      b = a;
      a = r;
    } else if (r > b) {
      d = c;
      c = b;
      b = r;
    } else if (r > c) {
      d = c;
      c = r;
    } else if (r > d) d = r;
  }
  if (c < WIDE_SPLIT * d) return null;
  const mid = (c + d) / 2;
  let bits = 0;
  let total = 0;
  let narrow = 0;
  for (let j = at; j < at + 9; j++) {
    const r = w[j];
    bits = (bits << 1) | (r >= mid ? 1 : 0);
    total += r;
    if (r < mid) narrow += r;
  }
  const ch = BY_PATTERN.get(bits);
  return ch ? { ch, total, narrow: narrow / 6 } : null;
}

/** Reads a label whose start character is at run `i`. */
function readAt(line, i) {
  const { w } = line;
  const start = readChar(w, i);
  if (!start || start.ch !== '*') return null;
  if (spaceBefore(line, i) < QUIET_NARROW * start.narrow) return null;
  let text = '';
  let prev = start.total;
  for (let p = i + 10; ; p += 10) {
    // The gap between characters is a narrow space; a wide one ends the label.
    if (p > w.length || w[p - 1] >= QUIET_NARROW * start.narrow) return null;
    const c = readChar(w, p);
    if (!c || c.total < CHAR_WIDTH_MIN * prev || c.total > CHAR_WIDTH_MAX * prev) return null;
    if (c.ch === '*') {
      if (spaceAt(line, p + 9) < QUIET_NARROW * start.narrow) return null;
      return text ? { text, format: 'code_39' } : null;
    }
    text += c.ch;
    prev = c.total;
  }
}

/**
 * First Code 39 label on the line.
 * @param {import('./runs.js').RunLine} line
 * @returns {{text: string, format: string}|null}
 */
export function decodeCode39(line) {
  const { w } = line;
  for (let i = 0; i + 29 <= w.length; i += 2) {
    const found = readAt(line, i);
    if (found) return found;
  }
  return null;
}
