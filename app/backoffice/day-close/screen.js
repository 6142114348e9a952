// The Day Closes screen, and the day's controls wherever they are: the bar on
// the POS, the Close Day buttons of the Z report and of this screen, and the
// windows they open. Every one is marked data-day.
import { closeModal } from '../../shell/modal.js';
import { byId } from '../../shell/dom.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { zavOpenDay } from './day-ops.js';
import { renderDayBar } from './day-bar.js';
import { openCloseDayDialog, confirmCloseDay, updateCloseDifference } from './close-dialog.js';
import { openCashMoveDialog, confirmCashMove } from './move-dialog.js';
import { renderDayCloses, reprintDay, openReopenDialog, confirmReopen, saveDaySettingsCard } from './day-list.js';

const openDay = (button) =>
  zavSingleRun('day-open', button, async () => {
    const session = await zavOpenDay(byId('day-float')?.value ?? '');
    if (session) await renderDayBar();
    return session;
  });

const ACTIONS = {
  open: openDay,
  move: () => openCashMoveDialog(),
  'move-confirm': confirmCashMove,
  close: () => openCloseDayDialog(),
  'close-confirm': confirmCloseDay,
  cancel: () => closeModal(),
  list: () => renderDayCloses(),
  reprint: (b) => reprintDay(b.dataset.id),
  reopen: (b) => openReopenDialog(b.dataset.id),
  'reopen-confirm': confirmReopen,
  'save-settings': saveDaySettingsCard,
};

function onClick(event) {
  const button = event.target.closest?.('[data-day]');
  if (!button || button.disabled || !Object.hasOwn(ACTIONS, button.dataset.day)) return false;
  const act = button.dataset.day;
  Promise.resolve()
    .then(() => ACTIONS[act](button))
    .catch((err) => console.error(`Day ${act} failed:`, err));
  return true;
}

function onInput(event) {
  const t = event.target;
  if (t.id === 'dc-counted' || t.classList?.contains('dc-denom')) {
    updateCloseDifference(t.classList.contains('dc-denom'));
    return true;
  }
  return false;
}

function onKeyDown(event) {
  if (event.key !== 'Enter' || event.target.id !== 'day-float') return false;
  event.preventDefault();
  openDay(byId('day-open-btn'));
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'day-closes',
  menu: { label: 'Day Closes', icon: 'fa-cash-register' },
  roles: 'admin',
  enter: () => renderDayCloses(),
  bindings: { click: onClick, input: onInput, keydown: onKeyDown },
};
