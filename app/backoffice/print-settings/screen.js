// The Print Settings screen.
import { actionHandler } from '../../shell/actions.js';
import { zavPrinterChosen } from '../../printing/index.js';
import { loadPrintSettingsUI, zavPrintingStartup } from './print-settings-screen.js';

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'print-settings',
  menu: { label: 'Print Settings', icon: 'fa-print' },
  roles: 'admin',
  enter: () => loadPrintSettingsUI(),
  // The stored print settings apply to every print from the first screen on.
  start: () => zavPrintingStartup(),
  bindings: {
    change: actionHandler('change', '#view-print-settings', { zavPrinterChosen: (el) => zavPrinterChosen(el.value) }),
  },
};
