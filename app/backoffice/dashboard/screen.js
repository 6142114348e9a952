// The Dashboard screen: the period figures of the chosen range and branch.
import { actionHandler } from '../../shell/actions.js';
import { loadDashboard } from './load-dashboard.js';
import { setChartTimeframe } from './charts.js';
import { filterDeadStockTable } from './dead-stock-view.js';

const SCOPE = '#view-dashboard';
const CLICKS = {
  loadDashboard: () => loadDashboard(),
  setChartTimeframe: (el) => setChartTimeframe(el.dataset.chartTf),
  filterDeadStockTable: (el) => filterDeadStockTable(el.dataset.dsFilter),
};

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'dashboard',
  menu: { label: 'Dashboard', icon: 'fa-chart-line' },
  roles: 'admin',
  enter: () => loadDashboard(),
  bindings: {
    click: actionHandler('click', SCOPE, CLICKS),
    change: actionHandler('change', SCOPE, { loadDashboard: () => loadDashboard() }),
  },
};
