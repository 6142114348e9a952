// The names this folder puts on window: the screen's operations, and the tax
// module's switch for a build or a test that turns it on.
import { expose } from '../../lib/expose.js';
import { setTaxEnabled } from '../../store/tax.js';
import {
  renderTaxSettings,
  updateTaxModeDescription,
  openTaxGroupModal,
  editTaxGroup,
  deleteTaxGroup,
  openTaxGroupAssignModal,
  filterTaxAssignList,
  saveTaxGroupAssignments,
} from './tax-screen.js';

expose({
  setTaxEnabled,
  renderTaxSettings,
  updateTaxModeDescription,
  openTaxGroupModal,
  editTaxGroup,
  deleteTaxGroup,
  openTaxGroupAssignModal,
  filterTaxAssignList,
  saveTaxGroupAssignments,
});
