// Code 128 on one line: sets A, B and C with code-set switches and shift.
import { bestPattern, patternError, widths } from './match.js';
import { spaceAt, spaceBefore } from './runs.js';

/** Bar/space widths of values 0..105 (103, 104, 105 are the start symbols A, B, C). */
const SYMBOLS = [
  '212222',
  '222122',
  '222221',
  '121223',
  '121322',
  '131222',
  '122213',
  '122312',
  '132212',
  '221213',
  '221312',
  '231212',
  '112232',
  '122132',
  '122231',
  '113222',
  '123122',
  '123221',
  '223211',
  '221132',
  '221231',
  '213212',
  '223112',
  '312131',
  '311222',
  '321122',
  '321221',
  '312212',
  '322112',
  '322211',
  '212123',
  '212321',
  '232121',
  '111323',
  '131123',
  '131321',
  '112313',
  '132113',
  '132311',
  '211313',
  '231113',
  '231311',
  '112133',
  '112331',
  '132131',
  '113123',
  '113321',
  '133121',
  '313121',
  '211331',
  '231131',
  '213113',
  '213311',
  '213131',
  '311123',
  '311321',
  '331121',
  '312113',
  '312311',
  '332111',
  '314111',
  '221411',
  '431111',
  '111224',
  '111422',
  '121124',
  '121421',
  '141122',
  '141221',
  '112214',
  '112412',
  '122114',
  '122411',
  '142112',
  '142211',
  '241211',
  '221114',
  '413111',
  '241112',
  '134111',
  '111242',
  '121142',
  '121241',
  '114212',
  '124112',
  '124211',
  '411212',
  '421112',
  '421211',
  '212141',
  '214121',
  '412121',
  '111143',
  '111341',
  '131141',
  '114113',
  '114311',
  '411113',
  '411311',
  '113141',
  '114131',
  '311141',
  '411131',
  '211412',
  '211214',
  '211232',
].map(widths);
const DATA = SYMBOLS.slice(0, 103);
const STARTS = SYMBOLS.slice(103);
const STOP = widths('2331112');

const START_A = 103;
const SHIFT = 98;
const CODE_C = 99;
const MAX_START_ERROR = 0.4;
const MAX_STOP_ERROR = 0.42;
const QUIET_MODULES = 2.5;

/**
 * Text of the data values (checksum already removed), starting in `set`.
 * Function codes are dropped.
 */
function valuesToText(values, set) {
  let text = '';
  let shifted = false;
  for (const v of values) {
    const cur = shifted ? (set === 'A' ? 'B' : 'A') : set;
    shifted = false;
    if (cur === 'C') {
      if (v < 100) text += String(v).padStart(2, '0');
      else if (v === 100) set = 'B';
      else if (v === 101) set = 'A';
      continue;
    }
    if (v < 96) {
      const code = cur === 'A' && v >= 64 ? v - 64 : v + 32;
      text += String.fromCharCode(code);
    } else if (v === SHIFT) shifted = true;
    else if (v === CODE_C) set = 'C';
    else if (v === 100 && cur === 'A') set = 'B';
    else if (v === 101 && cur === 'B') set = 'A';
    // 96, 97, 102 and FNC4 carry no text
  }
  return text;
}

/** Reads a symbol whose start is at run `i`. */
function readAt(line, i) {
  const { w } = line;
  const start = bestPattern(w, i, STARTS, 11, MAX_START_ERROR);
  if (start.index < 0) return null;
  const unit = (w[i] + w[i + 1] + w[i + 2] + w[i + 3] + w[i + 4] + w[i + 5]) / 11;
  if (spaceBefore(line, i) < QUIET_MODULES * unit) return null;
  const values = [];
  let p = i + 6;
  for (;;) {
    if (patternError(w, p, STOP, 13) < MAX_STOP_ERROR) {
      // A label ends in a quiet zone too; noise that happens to match stops here.
      const stopUnit = (w[p] + w[p + 1] + w[p + 2] + w[p + 3] + w[p + 4] + w[p + 5] + w[p + 6]) / 13;
      if (spaceAt(line, p + 7) < QUIET_MODULES * stopUnit) return null;
      break;
    }
    const sym = bestPattern(w, p, DATA, 11);
    if (sym.index < 0) return null;
    values.push(sym.index);
    p += 6;
  }
  if (values.length < 2) return null;
  const startValue = START_A + start.index;
  const check = values.pop();
  let sum = startValue;
  for (let k = 0; k < values.length; k++) sum += values[k] * (k + 1);
  if (sum % 103 !== check) return null;
  const text = valuesToText(values, 'ABC'[start.index]);
  return text ? { text, format: 'code_128' } : null;
}

/**
 * First Code 128 symbol on the line.
 * @param {import('./runs.js').RunLine} line
 * @returns {{text: string, format: string}|null}
 */
export function decodeCode128(line) {
  const { w } = line;
  for (let i = 0; i + 6 + 12 + 7 <= w.length; i += 2) {
    const found = readAt(line, i);
    if (found) return found;
  }
  return null;
}
