// Limited-time offers: when an offer is active, which offer applies to a
// product, and the free pieces a set of lines earns.

import { state } from './state.js';
import { dbTx } from './db.js';
import { safeFloat, roundQty } from '../lib/numbers.js';
import { lineQuantity } from '../lib/slim-sale.js';

const PLAIN_DAY = /^(\d{4})-(\d{2})-(\d{2})/;

/** A "YYYY-MM-DD" text (or the day of any date text) as local midnight; null when it does not parse. */
export function localDay(text) {
  if (text === null || text === undefined || text === '') return null;
  const m = PLAIN_DAY.exec(String(text).trim());
  if (m && String(text).trim().length === 10) {
    const day = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    // "2025-02-30" would roll over into March: not a date.
    return day.getMonth() === Number(m[2]) - 1 && day.getDate() === Number(m[3]) ? day : null;
  }
  const d = text instanceof Date ? new Date(text.getTime()) : new Date(text);
  if (Number.isNaN(d.getTime())) return null;
  d.setHours(0, 0, 0, 0);
  return d;
}

/** The moment a check date stands for: a plain day text is that day's local midnight. */
function checkMoment(date) {
  if (date === null || date === undefined || date === '') return new Date();
  if (date instanceof Date) return date;
  if (typeof date === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(date.trim())) return localDay(date);
  return new Date(date);
}

/**
 * Whether `promotion` is active at `date` (default now). Start is inclusive
 * from local midnight, end inclusive up to 23:59:59 local time; missing
 * dates are open. An unreadable check date falls back to the stored status.
 */
export function isLtoActive(promotion, date) {
  if (!promotion || promotion.status === 'Disabled') return false;
  const at = checkMoment(date);
  if (!at || Number.isNaN(at.getTime())) return promotion.status === 'Active';
  const start = localDay(promotion.startDate);
  if (start && start.getTime() > at.getTime()) return false;
  const end = localDay(promotion.endDate);
  if (end) {
    end.setHours(23, 59, 59, 0);
    if (end.getTime() < at.getTime()) return false;
  }
  return true;
}

/**
 * Re-derives the status of every promotion that is not "Disabled". With
 * `persist` each changed promotion is saved (failures ignored). Returns
 * whether any status changed.
 */
export function normalizeLtoExpiry(persist, { promos = state.ltoPromos, now = new Date(), save = savePromotion } = {}) {
  let changed = false;
  for (const promo of promos || []) {
    if (!promo || promo.status === 'Disabled') continue;
    const status = isLtoActive(promo, now) ? 'Active' : 'Expired';
    if (promo.status === status) continue;
    promo.status = status;
    changed = true;
    if (persist) {
      try {
        Promise.resolve(save(promo)).catch(() => {});
      } catch {
        /* a failed save is retried by the next pass */
      }
    }
  }
  return changed;
}

function savePromotion(promo) {
  return dbTx('lto', 'readwrite', (s) => s.put(promo));
}

const sameId = (a, b) => a !== null && a !== undefined && a !== '' && Number(a) === Number(b);

// The lowest-key promotion of a type for a product that is active at `date`.
function activeOffer(type, productId, date, promos) {
  let best = null;
  for (const promo of promos || []) {
    if (!promo || promo.type !== type || !sameId(promo.productId, productId)) continue;
    if (!isLtoActive(promo, date)) continue;
    if (!best || Number(promo.id) < Number(best.id)) best = promo;
  }
  return best;
}

/**
 * Every product's active offers at `date` in one pass over the promotions:
 * product key -> {FreePieces, CartonDiscount} (the lowest-key offer of each).
 */
export function activeOffersByProduct(date, promos = state.ltoPromos) {
  const byProduct = new Map();
  for (const promo of promos || []) {
    if (!promo || (promo.type !== 'FreePieces' && promo.type !== 'CartonDiscount')) continue;
    if (promo.productId === null || promo.productId === undefined || promo.productId === '') continue;
    if (!isLtoActive(promo, date)) continue;
    const key = Number(promo.productId);
    const offers = byProduct.get(key) || {};
    const held = offers[promo.type];
    if (!held || Number(promo.id) < Number(held.id)) offers[promo.type] = promo;
    byProduct.set(key, offers);
  }
  return byProduct;
}

/** The active "FreePieces" offer for a product, or null. */
export function getActiveFreeLto(productId, date, promos = state.ltoPromos) {
  return activeOffer('FreePieces', productId, date, promos);
}

/** The active "CartonDiscount" offer for a product, or null. */
export function getActiveCtnOffLto(productId, date, promos = state.ltoPromos) {
  return activeOffer('CartonDiscount', productId, date, promos);
}

// Key -> product of a product list, rebuilt when the list is replaced or
// grows; pricing looks up free products per line in lists of many thousands.
const productIndexes = new WeakMap();

/** The product record with key `id` in `products`, or null. */
export function findProduct(id, products = state.productsList) {
  if (!Array.isArray(products) || id === null || id === undefined || id === '') return null;
  let index = productIndexes.get(products);
  if (!index || index.size !== products.length) {
    index = { size: products.length, at: new Map() };
    products.forEach((p, i) => {
      if (p && !index.at.has(Number(p.id))) index.at.set(Number(p.id), i);
    });
    productIndexes.set(products, index);
  }
  // Positions, not records: a record replaced in place is still found.
  const hit = products[index.at.get(Number(id))];
  if (hit && sameId(hit.id, id)) return hit;
  const found = products.find((p) => p && sameId(p.id, id)) || null;
  if (found) productIndexes.delete(products); // the list was reordered in place
  return found;
}

/** The product whose stock gives the free pieces: the offer's free product when it exists, else `fallback`. */
export function getFreeProductId(promotion, fallback, products = state.productsList) {
  const id = promotion?.freeProductId;
  if (id === null || id === undefined || id === '') return fallback;
  const found = findProduct(id, products);
  return found ? found.id : fallback;
}

/**
 * Free pieces a "FreePieces" offer gives for C cartons: whole blocks of the
 * required cartons × the pieces per block; 0 when not reached or not set.
 */
export function freePiecesFor(promotion, cartons) {
  if (!promotion) return 0;
  const required = safeFloat(promotion.requiredCartons);
  const perBlock = safeFloat(promotion.freePiecesQty);
  if (required <= 0 || perBlock <= 0 || cartons < required) return 0;
  return roundQty(Math.floor(cartons / required) * perBlock);
}

export { lineQuantity };

/**
 * Free pieces that `items` earn at `date`: [{productId, qty}], one entry per
 * giving product, in order of first appearance.
 */
export function computeFreePiecesFromItems(
  items,
  date,
  { promos = state.ltoPromos, products = state.productsList } = {},
) {
  const byProduct = new Map();
  const offers = activeOffersByProduct(date, promos);
  for (const line of items || []) {
    const productId = line?.product?.id;
    if (productId === null || productId === undefined) continue;
    const { pieces, cartons } = lineQuantity(line);
    if (pieces <= 0) continue;
    const promo = offers.get(Number(productId))?.FreePieces || null;
    const qty = freePiecesFor(promo, cartons);
    if (qty <= 0) continue;
    const giver = getFreeProductId(promo, productId, products);
    const key = String(giver);
    const entry = byProduct.get(key);
    if (entry) entry.qty = roundQty(entry.qty + qty);
    else byProduct.set(key, { productId: giver, qty });
  }
  return [...byProduct.values()];
}

/** Free pieces of a stored invoice: as stored, else recomputed from its lines at its date. */
export function getSaleFreePieces(invoice, options) {
  if (!invoice) return [];
  if (Array.isArray(invoice.freePiecesApplied)) return invoice.freePiecesApplied;
  return computeFreePiecesFromItems(invoice.items || [], invoice.date, options);
}
