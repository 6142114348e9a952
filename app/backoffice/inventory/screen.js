// The Inventory Management screen: stock adjustments, deliveries and the stock log.
import { loadInventoryLogs, zavApplyInvLogsState, exportStockLogCsv, LOG_FILTER_IDS } from './stock-log.js';
import { openDeliveryModal } from './delivery-form.js';

function onClick(event) {
  if (event.target.closest?.('#inventory-export-csv')) {
    exportStockLogCsv();
    return true;
  }
  if (!event.target.closest?.('#btn-receive-delivery')) return false;
  openDeliveryModal().catch((err) => console.error('Delivery form failed:', err));
  return true;
}

function onChange(event) {
  if (event.target.id !== LOG_FILTER_IDS.type) return false;
  loadInventoryLogs();
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'inventory',
  menu: { label: 'Inventory', icon: 'fa-warehouse' },
  roles: 'admin',
  enter: () => loadInventoryLogs(),
  start: () => zavApplyInvLogsState(),
  bindings: { change: onChange, click: onClick },
};
