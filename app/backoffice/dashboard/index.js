// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { on, EVENTS } from '../../lib/events.js';
import { activeView } from '../../shell/views.js';
import { loadDashboard } from './load-dashboard.js';
import { dashboardLive } from './live.js';
import {
  setChartTimeframe,
  renderDashCharts,
  buildTimeframeBuckets,
  buildDashChart,
  updateChartTfInfo,
} from './charts.js';
import {
  calculateDeadStock,
  renderDeadStockDashboard,
  renderDeadStockTableRows,
  filterDeadStockTable,
  getDeadStockAgingBucket,
  getDeadStockAgingColor,
  getDeadStockAgingLabel,
  getNeverSeverityColor,
  getNeverSeverityLabel,
  markDeadStockPending,
} from './dead-stock-view.js';

expose({
  loadDashboard,
  setChartTimeframe,
  renderDashCharts,
  buildTimeframeBuckets,
  buildDashChart,
  updateChartTfInfo,
  calculateDeadStock,
  renderDeadStockDashboard,
  renderDeadStockTableRows,
  filterDeadStockTable,
  getDeadStockAgingBucket,
  getDeadStockAgingColor,
  getDeadStockAgingLabel,
  getNeverSeverityColor,
  getNeverSeverityLabel,
});

// The first dead-stock build shows "…" until it is drawn; a branch switch redraws an open dashboard.
on(EVENTS.deadStockPending, () => markDeadStockPending());
on(EVENTS.branchChanged, () => {
  if (activeView() === 'dashboard') loadDashboard();
});

// Writes elsewhere redraw a shown dashboard and mark a hidden one stale.
dashboardLive.redrawWith(loadDashboard);
on(EVENTS.storeWritten, (stores) => dashboardLive.noteWrite(stores));
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', () => dashboardLive.wake());
}
