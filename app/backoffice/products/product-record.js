// The product form's rules without the DOM: reading the typed values, the
// checks in the order the shop sees them, the stored record, the catalogue
// filter and the duplicate-code lookup. Node tests import it directly.

import { round2, safeFloat } from '../../lib/numbers.js';
import { makeTextIndex } from '../../lib/search-texts.js';
import { sellingPrices } from '../../store/pricing.js';

const TOLERANCE = 0.005;
const two = (n) => round2(n).toFixed(2);

/** A refused form; the message is shown and the form stays open. */
export class ProductFormError extends Error {
  constructor(message) {
    super(message);
    this.name = 'ProductFormError';
  }
}

export const MSG_NAME_REQUIRED = 'Please enter the Product Name.';

// Amount fields: label -> key of the typed values.
const AMOUNTS = [
  ['costCtn', 'Cost Price / Carton'],
  ['baseCtn', 'Base Selling Price / Carton'],
  ['desCtn', 'Desired Selling Price / Carton'],
  ['desPcs', 'Desired Selling Price / Piece'],
  ['b2cCtn', 'B2C Addition / Carton'],
  ['b2cPcs', 'B2C Addition / Piece'],
];

function amount(text, label) {
  const s = String(text ?? '').trim();
  if (s === '') return 0;
  const n = Number(s);
  if (!Number.isFinite(n)) throw new ProductFormError(`${label} must be a number.`);
  return n;
}

/** "integer part; empty, 0 or negative stores 1". */
function readPiecesPerCarton(text) {
  const n = parseInt(String(text ?? ''), 10);
  return Number.isFinite(n) && n >= 1 ? n : 1;
}

/** "integer part; empty or 0 stores 5". */
function readMinStock(text) {
  const n = parseInt(String(text ?? ''), 10);
  return Number.isFinite(n) && n !== 0 ? n : 5;
}

/** The per-piece value of a carton amount, for the read-only fields (2 decimals). */
export const perPieceText = (cartonText, ppcText) => (safeFloat(cartonText) / readPiecesPerCarton(ppcText)).toFixed(2);

export const CHARGED_HINT =
  'Leave empty (or 0) to sell at the base price; an empty piece price takes the carton price ÷ pieces per carton.';

/** What the till will charge for the typed prices, before any offer or B2C addition. */
export function chargedPrices(v) {
  const ppc = readPiecesPerCarton(v.ppc);
  return sellingPrices({
    piecesPerCarton: ppc,
    basePricePiece: safeFloat(v.baseCtn) / ppc,
    desiredPriceCarton: safeFloat(v.desCtn),
    desiredPricePiece: safeFloat(v.desPcs),
  });
}

/**
 * Checks the typed values and returns the numbers, or throws
 * ProductFormError with the message of the first check that fails.
 * @param {Record<string, string>} v the form's texts: name, ppc, min, costCtn, baseCtn, desCtn, desPcs, b2cCtn, b2cPcs
 */
export function checkProductForm(v) {
  if (!String(v.name ?? '').trim()) throw new ProductFormError(MSG_NAME_REQUIRED);
  const n = {};
  for (const [key, label] of AMOUNTS) n[key] = amount(v[key], label);
  for (const [key, label] of AMOUNTS.slice(0, 4)) {
    if (n[key] < 0) throw new ProductFormError(`${label} cannot be negative.`);
  }
  if (n.b2cCtn < 0 || n.b2cPcs < 0) throw new ProductFormError('B2C addition cannot be negative.');
  const ppc = readPiecesPerCarton(v.ppc);
  const basePcs = n.baseCtn / ppc;
  if (n.desCtn > n.baseCtn + TOLERANCE) {
    throw new ProductFormError(
      `Desired Selling Price / Carton cannot be higher than the Base price.\nDesired: ${two(n.desCtn)}\nBase price per carton: ${two(n.baseCtn)}\nPlease lower the desired price (or raise the base price).`,
    );
  }
  if (n.desPcs > basePcs + TOLERANCE) {
    throw new ProductFormError(
      `Desired Selling Price / Piece cannot be higher than the Base price.\nDesired: ${two(n.desPcs)}\nBase price per piece: ${two(basePcs)}\nPlease lower the desired price (or raise the base price).`,
    );
  }
  const tooHigh = (what, des, add, base) =>
    new ProductFormError(
      `B2C Addition / ${what} is too high.\nDesired ${two(des)} + addition ${two(add)} = ${two(des + add)} is above the Base price per ${what.toLowerCase()} (${two(base)}).\nMaximum allowed: ${two(Math.max(0, base - des))}`,
    );
  if (n.b2cCtn > 0 && n.desCtn + n.b2cCtn > n.baseCtn + TOLERANCE)
    throw tooHigh('Carton', n.desCtn, n.b2cCtn, n.baseCtn);
  if (n.b2cPcs > 0 && n.desPcs + n.b2cPcs > basePcs + TOLERANCE) throw tooHigh('Piece', n.desPcs, n.b2cPcs, basePcs);
  return { ...n, ppc, minStock: readMinStock(v.min) };
}

/**
 * The stored record: exactly the form's fields, prices per piece except the
 * desired carton price; stock and batches are the caller's (0 and none for
 * a new product).
 */
export function buildProductRecord(v, n, { supplier, barcodes, stock = 0, batches = [], id }) {
  const record = {
    name: String(v.name ?? '').trim(),
    brand: String(v.brand ?? ''),
    category: String(v.category ?? ''),
    supplierId: supplier ? supplier.id : null,
    supplierName: supplier ? supplier.name : String(v.supplierText ?? '').trim() || 'N/A',
    barcode: barcodes[0] || '',
    barcodes: [...barcodes],
    sku: String(v.sku ?? '').trim(),
    piecesPerCarton: n.ppc,
    minStock: n.minStock,
    costPrice: n.costCtn / n.ppc,
    basePricePiece: n.baseCtn / n.ppc,
    desiredPriceCarton: n.desCtn,
    desiredPricePiece: n.desPcs,
    b2cAddCtn: n.b2cCtn,
    b2cAddPcs: n.b2cPcs,
    stock,
    batches,
  };
  if (id !== undefined && id !== null) record.id = id;
  return record;
}

const low = (v) =>
  String(v ?? '')
    .trim()
    .toLowerCase();

/**
 * Another product (not `selfId`) whose barcodes or SKU equal one of
 * `barcodes`, or whose SKU or barcodes equal `sku` (all ignoring case).
 */
export function findDuplicateCode(products, barcodes, sku, selfId) {
  const wanted = new Set(barcodes.map(low).filter(Boolean));
  if (low(sku)) wanted.add(low(sku));
  if (!wanted.size) return null;
  return (
    (products || []).find((p) => {
      if (!p || (selfId !== undefined && selfId !== null && p.id === selfId)) return false;
      const codes = [p.barcode, ...(Array.isArray(p.barcodes) ? p.barcodes : []), p.sku].map(low).filter(Boolean);
      return codes.some((c) => wanted.has(c));
    }) || null
  );
}

/** Stock filter values of the list. */
const STOCK_FILTERS = Object.freeze({ ALL: 'ALL', LOW: 'LOW', OUT: 'OUT' });

// Name, brand, SKU and every barcode in one lower-cased text per product;
// the separator cannot be typed, so no match spans two fields.
const searchText = makeTextIndex((p) =>
  [
    low(p.name),
    low(p.brand),
    low(p.sku),
    low(p.barcode),
    ...(Array.isArray(p.barcodes) ? p.barcodes : []).map(low),
  ].join('\u0001'),
);

const newestFirst = (a, b) => (b.id ?? 0) - (a.id ?? 0);

// The last search's text matches (list positions, newest first): a text
// that contains the last one can only match among them, so typing on
// narrows them instead of walking the whole catalogue again. Stock is
// tested afresh each time (a sale changes it in place).
let lastSearch = null;

function textMatches(list, want) {
  const prev = lastSearch;
  const from = prev && prev.list === list && prev.length === list.length && want.includes(prev.want) ? prev.at : null;
  const at = [];
  const n = from ? from.length : list.length;
  for (let k = 0; k < n; k++) {
    const i = from ? from[k] : list.length - 1 - k;
    const p = list[i];
    if (p && (!want || searchText(p, i).includes(want))) at.push(i);
  }
  lastSearch = { list, length: list.length, want, at };
  return at;
}

/**
 * The catalogue rows: name, brand, SKU or any barcode containing the text
 * (ignoring case), the stock filter, newest first.
 */
export function filterProducts(products, text, stockFilter) {
  const list = products || [];
  const out = [];
  // The store hands products over in key order: walking back gives newest first.
  let ordered = true;
  for (const i of textMatches(list, low(text))) {
    const p = list[i];
    const stock = safeFloat(p.stock);
    if (stockFilter === STOCK_FILTERS.LOW && !(stock > 0 && stock <= safeFloat(p.minStock ?? 5))) continue;
    if (stockFilter === STOCK_FILTERS.OUT && !(stock <= 0)) continue;
    if (out.length && newestFirst(out[out.length - 1], p) > 0) ordered = false;
    out.push(p);
  }
  return ordered ? out : out.sort(newestFirst);
}
