// The Trash Bin screen: tabs by kind, put back, unlock and erase.
import {
  renderTrashBin,
  switchTrashTab,
  recoverTrashItem,
  recoverAllTrash,
  toggleTrashLock,
  deleteTrashItemForever,
  emptyTrashTab,
} from './trash-view.js';

const ACTIONS = {
  recover: (id) => recoverTrashItem(id),
  erase: (id) => deleteTrashItemForever(id),
  'recover-all': () => recoverAllTrash(),
  lock: () => toggleTrashLock(),
  empty: () => emptyTrashTab(),
};

function onClick(event) {
  const tab = event.target.closest?.('[data-trash-tab]');
  if (tab) {
    switchTrashTab(tab.dataset.trashTab);
    return true;
  }
  const button = event.target.closest?.('[data-trash-act]');
  if (!button || button.disabled) return false;
  const act = button.dataset.trashAct;
  Promise.resolve(ACTIONS[act]?.(Number(button.dataset.id))).catch((err) => console.error(`Trash ${act} failed:`, err));
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'trash',
  menu: { label: 'Trash Bin', icon: 'fa-trash-can' },
  roles: 'admin',
  enter: () => renderTrashBin(),
  bindings: { click: onClick },
};
