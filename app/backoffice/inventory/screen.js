// The Inventory Management screen: stock adjustments and the stock log.
import { loadInventoryLogs, zavApplyInvLogsState, LOG_FILTER_IDS } from './stock-log.js';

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
  bindings: { change: onChange },
};
