// The names this folder puts on window: the self orders screen's operations,
// the loaded orders (read-only) and the badge. The badge checks start when
// the sign-in screen is up; the global search reads the loaded orders.
import { expose, exposeReadOnly } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { provide } from '../lib/hooks.js';
import { so } from './so-state.js';
import { loadSelfOrders, renderSelfOrdersTable } from './so-list.js';
import { convertSelfOrderToInvoice } from './so-convert.js';
import { printSelfOrder, reprintSelfOrderInvoice, cancelSelfOrder, changeSelfOrderStatus } from './so-actions.js';
import { viewSelfOrder } from './so-view.js';
import { soStartBadgePolling, soCheckNewOrders, soSetReviewed, soUpdateBadge } from './so-badge.js';

exposeReadOnly(so, ['allSelfOrders']);
expose({
  loadSelfOrders,
  renderSelfOrdersTable,
  viewSelfOrder,
  printSelfOrder,
  reprintSelfOrderInvoice,
  cancelSelfOrder,
  changeSelfOrderStatus,
  convertSelfOrderToInvoice,
  soStartBadgePolling,
  soCheckNewOrders,
  soSetReviewed,
  soUpdateBadge,
});

// The search reads lists oldest first (it scans the newest from the end); the orders load newest first.
const oldestFirst = { of: null, list: [] };
provide('zavSelfOrdersCached', () => {
  if (oldestFirst.of !== so.allSelfOrders) {
    oldestFirst.of = so.allSelfOrders;
    oldestFirst.list = [...so.allSelfOrders].reverse();
  }
  return oldestFirst.list;
});

if (typeof document !== 'undefined') {
  on(EVENTS.ready, () => soStartBadgePolling());
  // The cloud settings are read again at sign-in; the badge follows them.
  on(EVENTS.signedIn, () => soCheckNewOrders());
}
