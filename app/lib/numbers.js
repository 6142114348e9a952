// Number helpers shared by every screen. Money and quantities are plain
// decimals rounded to two places after each sum.

/** Text or number to a number; 0 for anything that is not a finite number. */
export function safeFloat(value) {
  const n = typeof value === 'number' ? value : parseFloat(value);
  return Number.isFinite(n) ? n : 0;
}

/**
 * Shifts the decimal point of `n` by `places` through its shortest text form,
 * so 1.005 becomes exactly 100.5 (its binary value is 1.00499999...).
 */
function shiftDecimal(n, places) {
  const [mantissa, exp] = String(n).split('e');
  return Number(`${mantissa}e${(exp ? Number(exp) : 0) + places}`);
}

/**
 * Two decimals: value × 100 rounded to the nearest integer, halves upward
 * (towards +∞, so -1.005 gives -1), ÷ 100. Read as the decimal it was written
 * as, not as the binary float stores it. Not a number reads as 0.
 */
export function round2(value) {
  const n = safeFloat(value);
  if (n === 0) return 0;
  const scaled = n * 100;
  if (!(Math.abs(scaled) < 2 ** 52)) return n; // no cents left to round at this size
  // Away from a half the binary product rounds the same as the decimal one
  // (and an integer ÷ 100 is the correctly rounded quotient): the fast path.
  const frac = scaled - Math.floor(scaled);
  const r = Math.abs(frac - 0.5) > 1e-7 ? Math.round(scaled) / 100 : shiftDecimal(Math.round(shiftDecimal(n, 2)), -2);
  return r === 0 ? 0 : r; // no -0
}

/** No amount in a shop's records comes near this; beyond it a value is taken as broken. */
export const MONEY_LIMIT = 1e12;
/** What a broken amount (not a number, infinite, absurdly large) is shown as. */
export const BAD_MONEY_MARK = '—';

/**
 * A stored amount as a number, or null when it is missing or broken: not a
 * number, infinite, or not below MONEY_LIMIT in size.
 */
export function moneyValue(value) {
  let n = NaN;
  if (typeof value === 'number') n = value;
  else if (typeof value === 'string' && value.trim() !== '') n = Number(value);
  return Number.isFinite(n) && Math.abs(n) < MONEY_LIMIT ? n : null;
}

/** Whether a product can be sold: its piece price is a usable amount of 0 or more. */
export function hasValidPrice(product) {
  const n = moneyValue(product && product.basePricePiece);
  return n !== null && n >= 0;
}

/**
 * "<symbol> 12.50", or BAD_MONEY_MARK for a broken amount. A missing amount
 * reads as 0, as everywhere else.
 */
export function formatMoney(value, symbol = '') {
  const missing = value === null || value === undefined || value === '';
  const n = missing ? 0 : moneyValue(value);
  if (n === null) return BAD_MONEY_MARK;
  return `${symbol ?? ''} ${round2(n).toFixed(2)}`.trim();
}

/** Quantities in pieces round like money (fractions of a piece allowed). */
export function roundQty(value) {
  return round2(value);
}

/** A quantity without trailing zeros: 2, 1.5, 0.25. */
export function formatQtyNumber(value) {
  return String(roundQty(value));
}

/** Pieces per carton of a product or a raw value; 1 when missing or not positive. */
export function piecesPerCarton(productOrValue) {
  const raw = productOrValue && typeof productOrValue === 'object' ? productOrValue.piecesPerCarton : productOrValue;
  const ppc = safeFloat(raw);
  return ppc > 0 ? ppc : 1;
}

/**
 * "<c> CTN + <p> PCS". The quantity is rounded first; a rest within 0.001 of
 * a full carton counts as one more carton; negative totals show as 0.
 */
export function formatCtnPcs(pieces, perCarton) {
  const ppc = piecesPerCarton(perCarton);
  const total = Math.max(0, roundQty(pieces));
  let ctn = Math.floor(total / ppc);
  let pcs = roundQty(total - ctn * ppc);
  if (pcs >= ppc - 0.001) {
    ctn += 1;
    pcs = 0;
  }
  if (pcs < 0) pcs = 0;
  return `${ctn} CTN + ${formatQtyNumber(pcs)} PCS`;
}

/** Customer key padded with zeros to six digits. */
export function formatCustomerId(id) {
  return String(id ?? '').padStart(6, '0');
}
