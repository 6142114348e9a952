// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { loadPrintSettingsUI, initPrintSettingsListeners } from './print-settings-screen.js';

expose({
  loadPrintSettingsUI,
  initPrintSettingsListeners,
});
