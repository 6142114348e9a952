// The Inventory Management screen: stock adjustments, deliveries and the stock log.
import { actionHandler } from '../../shell/actions.js';
import {
  loadInventoryLogs,
  resetInventoryFilters,
  toggleInventoryLogsVisibility,
  zavApplyInvLogsState,
  exportStockLogCsv,
  LOG_FILTER_IDS,
} from './stock-log.js';
import { openStockAdjustModal } from './adjust-form.js';
import { openDeliveryModal } from './delivery-form.js';

function onChange(event) {
  if (event.target.id !== LOG_FILTER_IDS.type) return false;
  loadInventoryLogs();
  return true;
}

const CLICKS = {
  openStockAdjustModal: () => openStockAdjustModal(),
  loadInventoryLogs: () => loadInventoryLogs(),
  resetInventoryFilters: () => resetInventoryFilters(),
  toggleInventoryLogsVisibility: () => toggleInventoryLogsVisibility(),
  openDeliveryModal: () => openDeliveryModal(),
  exportStockLogCsv: () => exportStockLogCsv(),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'inventory',
  menu: { label: 'Inventory', icon: 'fa-warehouse' },
  roles: 'admin',
  enter: () => loadInventoryLogs(),
  start: () => zavApplyInvLogsState(),
  bindings: { click: actionHandler('click', '#view-inventory', CLICKS), change: onChange },
};
