// The names this folder puts on window: the operations markup handlers,
// the pager and support at the console call by name.
import { expose } from '../../lib/expose.js';
import { renderLTO, goToLTOPage } from './lto-list.js';
import { openLTOModal, editLTO, deleteLTO, toggleLtoTypeFields } from './lto-form.js';

expose({ renderLTO, goToLTOPage, openLTOModal, editLTO, deleteLTO, toggleLtoTypeFields });

// What other features use of the promotions: the global search opens the form and the list.
export { renderLTO, goToLTOPage, openLTOModal };
