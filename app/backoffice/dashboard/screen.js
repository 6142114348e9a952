// The Dashboard screen: the period figures of the chosen range and branch.
import { loadDashboard } from './load-dashboard.js';

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'dashboard',
  menu: { label: 'Dashboard', icon: 'fa-chart-line' },
  roles: 'admin',
  enter: () => loadDashboard(),
};
