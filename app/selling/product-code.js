// Finding a product by a scanned or typed code: any of its barcodes or its
// SKU, ignoring case and surrounding spaces. Camera scans also try the other
// form of a UPC-A: scanners and suppliers disagree on whether it carries the
// leading 0 of its EAN-13 form.
import { state } from '../store/state.js';

const norm = (v) => (v === null || v === undefined ? '' : String(v).trim().toLowerCase());

/**
 * All barcodes of a product: `barcode`, then `barcodes`, trimmed, without
 * empty ones or duplicates that differ only in case.
 * @param {{barcode?: string, barcodes?: string[]}|null} product
 * @returns {string[]}
 */
export function zavBcAll(product) {
  const out = [];
  if (!product) return out;
  const seen = new Set();
  const add = (value) => {
    if (value === null || value === undefined) return;
    const code = String(value).trim();
    const key = code.toLowerCase();
    if (!code || seen.has(key)) return;
    seen.add(key);
    out.push(code);
  };
  add(product.barcode);
  if (Array.isArray(product.barcodes)) product.barcodes.forEach(add);
  return out;
}

// `want` is already trimmed and lower-cased: lookups test every product
// against one code.
const hasBarcode = (product, want) =>
  norm(product.barcode) === want || (Array.isArray(product.barcodes) && product.barcodes.some((b) => norm(b) === want));
const hasCode = (product, want) => !!product && (hasBarcode(product, want) || norm(product.sku) === want);

/** True when one of the product's barcodes equals `code` (trimmed, ignoring case). */
export function zavBcHas(product, code) {
  const want = norm(code);
  return Boolean(want && product) && hasBarcode(product, want);
}

/**
 * The first product whose barcodes or SKU equal `code` (trimmed, ignoring
 * case), or null. Keyboard-wedge scanners type into the search field and end
 * with Enter; this is what that Enter looks up.
 * @param {string} code
 * @param {object[]} [products]
 */
export function findProductByExactCode(code, products = state.productsList) {
  const want = norm(code);
  if (!want || !Array.isArray(products)) return null;
  return products.find((p) => hasCode(p, want)) || null;
}

/**
 * The codes a scan may stand for, in the order they are tried: the code
 * itself, then a 13-digit code starting with 0 without that 0 (a UPC-A read
 * as EAN-13), or a 12-digit code with a 0 in front (the EAN-13 form of a UPC-A).
 * @returns {string[]} trimmed, lower-cased; empty for an empty code
 */
function zavScanCandidates(code) {
  const first = norm(code);
  if (!first) return [];
  if (/^0\d{12}$/.test(first)) return [first, first.slice(1)];
  if (/^\d{12}$/.test(first)) return [first, '0' + first];
  return [first];
}

/**
 * The product a scanned code belongs to, or null. Every product is tried
 * with the code as read before any is tried with its other UPC-A form.
 * @param {string} code
 * @param {object[]} [products] defaults to the shared product list
 */
export function zavFindProductByCode(code, products = state.productsList) {
  if (!Array.isArray(products)) return null;
  for (const want of zavScanCandidates(code)) {
    const found = products.find((p) => hasCode(p, want));
    if (found) return found;
  }
  return null;
}
