// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { openStockAdjustModal } from './adjust-form.js';
import { openDeliveryModal } from './delivery-form.js';
import {
  loadInventoryLogs,
  resetInventoryFilters,
  toggleInventoryLogsVisibility,
  zavApplyInvLogsState,
  goToInventoryPage,
} from './stock-log.js';

expose({
  openStockAdjustModal,
  openDeliveryModal,
  loadInventoryLogs,
  resetInventoryFilters,
  toggleInventoryLogsVisibility,
  zavApplyInvLogsState,
  goToInventoryPage,
});

// What the supplier history shares with the stock log.
export { purchaseSummary, perCartonByName } from './log-view.js';
export { tooWideRowText, tooWideMessage } from './stock-log.js';
// The global search's quick action opens the adjustment form.
export { openStockAdjustModal };
