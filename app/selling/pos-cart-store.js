// The open cart kept per machine under "zav_cart", so a reload keeps it.
// Only keys and quantities are saved; lines are re-linked to the current
// product records when restored.

import { state } from '../store/state.js';
import { safeFloat } from '../lib/numbers.js';
import { findProduct } from '../store/promotions.js';
import { pos } from './pos-state.js';

export const CART_KEY = 'zav_cart';

const storage = () => globalThis.localStorage;

/** Saves the cart as [{productId, ctn, pcs}]. A full storage is only logged. */
export function saveCartToStorage(cart = pos.cart) {
  try {
    const rows = (cart || [])
      .filter((l) => l && l.product)
      .map((l) => ({ productId: l.product.id, ctn: safeFloat(l.ctn), pcs: safeFloat(l.pcs) }));
    storage().setItem(CART_KEY, JSON.stringify(rows));
  } catch (err) {
    console.warn('Cart could not be saved:', err);
  }
}

/**
 * The saved lines with the current product records; lines whose product no
 * longer exists are dropped. An unreadable entry gives an empty cart.
 */
export function readSavedCart(products = state.productsList) {
  let rows;
  try {
    rows = JSON.parse(storage().getItem(CART_KEY) || '[]');
  } catch {
    return [];
  }
  if (!Array.isArray(rows)) return [];
  const out = [];
  for (const row of rows) {
    const product = row && findProduct(row.productId, products);
    if (!product) continue;
    out.push({ product, ctn: Math.max(0, safeFloat(row.ctn)), pcs: Math.max(0, safeFloat(row.pcs)) });
  }
  return out;
}

/** Puts the saved lines into the cart. */
export function restoreCartFromStorage() {
  pos.cart = readSavedCart();
  return pos.cart;
}

export function clearCartStorage() {
  try {
    storage().removeItem(CART_KEY);
  } catch {
    /* storage off */
  }
}
