// The promotion record the offer form saves, checked as the form's rules
// say. No DOM here.
import { isLtoActive, findProduct } from '../../store/promotions.js';
import { safeFloat } from '../../lib/numbers.js';
import { LTO_TYPES } from './lto-text.js';

export const LTO_MESSAGES = Object.freeze({
  product: 'Please select a valid primary product.',
  amount: 'Please enter a valid discount amount per carton for the Carton Discount offer.',
  dates: 'End Date cannot be earlier than Start Date.',
});

const dayOrNull = (v) => (/^\d{4}-\d{2}-\d{2}$/.test(String(v ?? '').trim()) ? String(v).trim() : null);
const keyOrNull = (v) => (v === null || v === undefined || String(v).trim() === '' ? null : Number(v));

/**
 * The record for the form's fields, or {error} with the message to show.
 * @param {{id?: number|null, productId: any, type: string, freeProductId: any, requiredCartons: any,
 *   freePiecesQty: any, ctnOffAmount: any, startDate: any, endDate: any}} f
 * @returns {{record?: object, error?: string}}
 */
export function buildLtoRecord(f, products, now = new Date()) {
  const productId = keyOrNull(f.productId);
  if (productId === null || !findProduct(productId, products)) return { error: LTO_MESSAGES.product };
  const carton = f.type === LTO_TYPES.carton;
  const ctnOffAmount = carton ? safeFloat(f.ctnOffAmount) : 0;
  if (carton && !(ctnOffAmount > 0)) return { error: LTO_MESSAGES.amount };
  const startDate = dayOrNull(f.startDate);
  const endDate = dayOrNull(f.endDate);
  if (startDate && endDate && endDate < startDate) return { error: LTO_MESSAGES.dates };
  // A free item that no longer exists is the same product.
  const free = carton ? null : findProduct(keyOrNull(f.freeProductId), products);
  const record = {
    productId,
    type: carton ? LTO_TYPES.carton : LTO_TYPES.free,
    freeProductId: free ? Number(free.id) : null,
    freeItemName: free ? String(free.name ?? '') : '',
    requiredCartons: safeFloat(f.requiredCartons),
    freePiecesQty: carton ? 0 : safeFloat(f.freePiecesQty),
    ctnOffAmount,
    startDate,
    endDate,
  };
  record.status = isLtoActive({ ...record, status: 'Active' }, now) ? 'Active' : 'Expired';
  const id = keyOrNull(f.id);
  if (id !== null) record.id = id;
  return { record };
}
