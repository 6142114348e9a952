// The orders loaded last, who may work on them, and the orders a row action
// is running on (one action at a time per order).
import { state } from '../store/state.js';
import { dbTx } from '../store/db.js';
import { say } from '../shell/dom.js';
import { invoiceOfSelfOrder } from '../selling/index.js';

/** The orders as the last load read them (newest first), until the next load. */
export const so = { allSelfOrders: [] };

const ROLES = new Set(['admin', 'cashier']);

/** Whether the signed-in user may work on self orders; tells the user when not. */
export function soMayWork() {
  const role = state.currentUser?.role;
  if (ROLES.has(role)) return true;
  say(
    state.currentUser ? `⛔ Access Denied: Your role (${role || 'Unknown'}) cannot do this.` : 'Please sign in first.',
  );
  return false;
}

export const hasValue = (v) => v !== null && v !== undefined && v !== '';

/** The order with cloud key `id` among the loaded ones, or null. */
export const findOrder = (id) => so.allSelfOrders.find((o) => o && String(o.id) === String(id)) || null;

/** The order's number as shown, its key when it has none. */
export const orderNo = (order) => String(order?.order_number ?? order?.id ?? '');

const running = new Set();

/** Runs `fn` unless an action runs on order `id` already (then resolves `busy`). */
export async function oneAtATime(id, fn, busy = null) {
  const key = String(id);
  if (running.has(key)) return busy;
  running.add(key);
  try {
    return await fn();
  } finally {
    running.delete(key);
  }
}

/** The stored invoice `key`, or null. */
export const readInvoice = (key) => dbTx('sales', 'readonly', (s) => s.get(Number(key))).then((s) => s || null);

/**
 * The invoice made from `order`: the one the cloud names, else one saved
 * here whose cloud update failed; null when none exists.
 */
export async function invoiceOf(order) {
  if (hasValue(order?.pos_invoice_id)) return readInvoice(order.pos_invoice_id);
  return dbTx('sales', 'readonly', (s) => invoiceOfSelfOrder(s, order.id));
}
