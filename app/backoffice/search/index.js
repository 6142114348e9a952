// The names this folder puts on window: the global search for the console
// and support, and the box's open and close.
import { expose } from '../../lib/expose.js';
import { globalSearch } from './gs-search.js';
import { bindGlobalSearch, openGlobalSearch, closeGlobalSearch, runSearch } from './gs-panel.js';

expose({ globalSearch, openGlobalSearch, closeGlobalSearch, runGlobalSearch: runSearch });

// The box waits in the sidebar's markup from the first paint.
if (typeof document !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', bindGlobalSearch);
  else bindGlobalSearch();
}
