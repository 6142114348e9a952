// The Print Settings screen.
import { loadPrintSettingsUI, zavPrintingStartup } from './print-settings-screen.js';

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'print-settings',
  menu: { label: 'Print Settings', icon: 'fa-print' },
  roles: 'admin',
  enter: () => loadPrintSettingsUI(),
  // The stored print settings apply to every print from the first screen on.
  start: () => zavPrintingStartup(),
};
