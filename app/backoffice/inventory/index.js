// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { openStockAdjustModal } from './adjust-form.js';
import {
  loadInventoryLogs,
  resetInventoryFilters,
  toggleInventoryLogsVisibility,
  zavApplyInvLogsState,
  goToInventoryPage,
} from './stock-log.js';

expose({
  openStockAdjustModal,
  loadInventoryLogs,
  resetInventoryFilters,
  toggleInventoryLogsVisibility,
  zavApplyInvLogsState,
  goToInventoryPage,
});

// What the supplier history shares with the stock log.
export { purchaseSummary, perCartonByName } from './log-view.js';
export { tooWideRowText, tooWideMessage } from './stock-log.js';
