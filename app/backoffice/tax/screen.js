// The Tax Settings screen: mode, walk-in group, groups and assignments.
import {
  renderTaxSettings,
  saveTaxMode,
  saveWalkInTaxGroup,
  openTaxGroupModal,
  editTaxGroup,
  deleteTaxGroup,
  openTaxGroupAssignModal,
} from './tax-screen.js';

const ACTIONS = {
  add: () => openTaxGroupModal(),
  edit: editTaxGroup,
  delete: deleteTaxGroup,
  assign: openTaxGroupAssignModal,
};

function onClick(event) {
  const button = event.target.closest?.('[data-tax-act]');
  if (!button) return false;
  const act = button.dataset.taxAct;
  Promise.resolve(ACTIONS[act]?.(button.dataset.id)).catch((err) => console.error(`Tax ${act} failed:`, err));
  return true;
}

function onChange(event) {
  const id = event.target?.id;
  if (id === 'tax-mode-select') saveTaxMode(event.target.value);
  else if (id === 'tax-walkin-select') saveWalkInTaxGroup(event.target.value);
  else return false;
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'tax',
  menu: { label: 'Tax Settings', icon: 'fa-percent' },
  roles: 'admin',
  enter: () => renderTaxSettings(),
  bindings: { click: onClick, change: onChange },
};
