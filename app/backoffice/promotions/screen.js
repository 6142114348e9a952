// The LTO & Promos screen: the offers list and its form.
import { on, EVENTS } from '../../lib/events.js';
import { activeView } from '../../shell/views.js';
import { renderLTO } from './lto-list.js';
import { openLTOModal, editLTO, deleteLTO, onFormControl } from './lto-form.js';

const ACTIONS = { add: () => openLTOModal(), edit: editLTO, delete: deleteLTO };

// The expiry watcher re-derives statuses; a shown list follows.
on(EVENTS.offersChanged, () => {
  if (activeView() === 'lto') renderLTO().catch((err) => console.error('Offers list failed:', err));
});

function onClick(event) {
  if (onFormControl(event)) return true;
  const button = event.target.closest?.('[data-lto-act]');
  const run = button && ACTIONS[button.dataset.ltoAct];
  if (!run) return false;
  const act = button.dataset.ltoAct;
  Promise.resolve(run(Number(button.dataset.id))).catch((err) => console.error(`Offer ${act} failed:`, err));
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'lto',
  menu: { label: 'LTO & Promos', icon: 'fa-tags' },
  roles: 'admin',
  enter: () => renderLTO(),
  bindings: { click: onClick, change: onFormControl },
};
