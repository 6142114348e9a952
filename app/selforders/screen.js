// The Self Orders screen: orders from the customers' app, their table and
// row actions. Opening it counts every order so far as seen.
import { isAdminUser } from '../store/current-user.js';
import { actionHandler, firstOf } from '../shell/actions.js';
import { byId, say } from '../shell/dom.js';
import { zavMsgOpenManager } from '../cloud/index.js';
import { loadSelfOrders, renderSelfOrdersTable, IDS } from './so-list.js';
import { printSelfOrder, reprintSelfOrderInvoice, cancelSelfOrder, changeSelfOrderStatus } from './so-actions.js';
import { viewSelfOrder } from './so-view.js';
import { soSetReviewed } from './so-badge.js';

const VIEW = '#view-self-orders';

// Animated messages are an administrator's.
function openMessages() {
  if (!isAdminUser()) {
    say('⛔ Access Denied: Only admin users can post messages.');
    return undefined;
  }
  return zavMsgOpenManager();
}

const ROW_ACTIONS = {
  view: viewSelfOrder,
  print: printSelfOrder,
  reprint: reprintSelfOrderInvoice,
  complete: (id) => changeSelfOrderStatus(id, 'COMPLETED'),
  cancel: cancelSelfOrder,
};

function onRowClick(event) {
  const button = event.target.closest?.(`${VIEW} [data-so-act]`);
  if (!button) return false;
  const act = button.dataset.soAct;
  const view = byId('view-self-orders');
  view?.setAttribute('aria-busy', 'true');
  Promise.resolve(ROW_ACTIONS[act]?.(button.dataset.id))
    .catch((err) => console.error(`Self order ${act} failed:`, err))
    .finally(() => view?.setAttribute('aria-busy', 'false'));
  return true;
}

function onFilter(event) {
  const id = event.target?.id;
  if (id !== IDS.search && id !== IDS.byStatus && id !== IDS.byCustomer) return false;
  renderSelfOrdersTable();
  return true;
}

function enter() {
  const messages = byId('so-messages-btn');
  if (messages) messages.hidden = !isAdminUser();
  soSetReviewed();
  return loadSelfOrders();
}

/** @type {import('../shell/views.js').Screen} */
export default {
  id: 'self-orders',
  menu: { label: 'Self Orders', icon: 'fa-mobile-screen', badgeId: 'so-badge' },
  roles: 'cashier',
  enter,
  bindings: {
    click: firstOf(
      actionHandler('click', VIEW, { loadSelfOrders: () => loadSelfOrders(), openMessages: () => openMessages() }),
      onRowClick,
    ),
    input: onFilter,
    change: onFilter,
  },
};
