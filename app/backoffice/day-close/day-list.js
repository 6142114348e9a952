// The Day Closes screen: the days of a month on every till of this database
// (date, till, cashier, float, expected, counted, difference, reopened) with
// the month's total over or short, paged like the registers; reprinting a
// closed day's Z report and reopening one; the day close's settings.

import { state } from '../../store/state.js';
import { isAdminUser } from '../../store/current-user.js';
import { daySessionsBetween } from '../../store/day-sessions.js';
import { formatMoney } from '../../lib/numbers.js';
import { esc } from '../../lib/text.js';
import { localDayKey } from '../../lib/ranges.js';
import { closeInForce, tillLabel, totalDifference } from '../../lib/day-drawer.js';
import { byId } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavToast } from '../../shell/toast.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { printDayZReport } from '../reports/index.js';
import { currentTill, zavReopenDay } from './day-ops.js';
import { zavDaySettings, zavSaveDaySettings } from './day-settings.js';

let rows = [];
let page = 1;

const COLS = 10;
const money = (v) => esc(formatMoney(v, state.currencySymbol));

function rowHtml(s) {
  const close = closeInForce(s);
  const till = currentTill();
  const own = s.dbId === till.dbId && s.branch === till.branch;
  const reopened = (s.reopenings || []).length;
  const actions = close
    ? `<button type="button" class="btn btn-secondary" data-day="reprint" data-id="${esc(s.id)}">Print Z</button>` +
      (own && isAdminUser()
        ? `<button type="button" class="btn btn-secondary" data-day="reopen" data-id="${esc(s.id)}">Reopen</button>`
        : '')
    : '';
  return (
    `<tr data-day-id="${esc(s.id)}"><td>${esc(s.day)}</td><td>${esc(tillLabel(s))}</td><td>${esc(s.openedBy)}</td>` +
    `<td>${money(s.float)}</td><td>${close ? money(close.expected) : 'Open'}</td>` +
    `<td>${close ? money(close.counted) : '-'}</td><td class="dc-diff-cell">${close ? money(close.difference) : '-'}</td>` +
    `<td>${reopened ? `Yes (${reopened})` : 'No'}</td><td>${close?.note ? esc(close.note) : ''}</td><td>${actions}</td></tr>`
  );
}

/** Shows page `n` of the month's days. */
export function goToDayClosesPage(n) {
  page = renderPagedTable({
    table: 'day-closes-table',
    pager: 'day-closes-pager',
    rows,
    page: Number(n) || 1,
    rowHtml,
    cols: COLS,
    empty: 'No days recorded in this month',
    onPage: goToDayClosesPage,
  });
  return page;
}

/** Reads and draws the chosen month (this month when none is chosen); the screen is aria-busy meanwhile. */
export async function renderDayCloses() {
  const view = byId('view-day-closes');
  const input = byId('dc-month');
  if (input && !input.value) input.value = localDayKey(new Date()).slice(0, 7);
  const month = input?.value || localDayKey(new Date()).slice(0, 7);
  view?.setAttribute('aria-busy', 'true');
  try {
    const sessions = await daySessionsBetween(`${month}-01`, `${month}-31`);
    rows = sessions.sort((a, b) => b.day.localeCompare(a.day) || String(a.branch).localeCompare(String(b.branch)));
    const total = byId('dc-month-total');
    if (total)
      total.textContent = `Month total over / short: ${formatMoney(totalDifference(rows), state.currencySymbol)}`;
    goToDayClosesPage(1);
    await showSettings();
  } finally {
    view?.removeAttribute('aria-busy');
  }
  return rows;
}

const rowOf = (id) => rows.find((s) => String(s.id) === String(id)) || null;

/** Prints the Z report of a closed day of the list again. */
export const reprintDay = (id) => printDayZReport(rowOf(id));

/** Asks an administrator for the reason to reopen a day of the list. */
export function openReopenDialog(id) {
  const s = rowOf(id);
  if (!s) return;
  openModal(
    `<div id="dr-dialog" class="dc-dialog" data-id="${esc(s.id)}"><h3>Reopen Day ${esc(s.day)}</h3>` +
      '<p>The close stays on record; closing the day again adds a new one.</p>' +
      '<label for="dr-reason">Reason</label><textarea id="dr-reason" class="dc-input" rows="2"></textarea>' +
      '<div class="dc-actions"><button type="button" class="btn btn-secondary" data-day="cancel">Cancel</button>' +
      '<button type="button" id="dr-confirm" class="btn btn-danger" data-day="reopen-confirm">Reopen Day</button></div></div>',
  );
}

/** Reopens the day the window names. */
export function confirmReopen(button) {
  return zavSingleRun('day-reopen', button, async () => {
    const s = rowOf(byId('dr-dialog')?.dataset.id);
    if (!s) return null;
    const done = await zavReopenDay(s.day, byId('dr-reason')?.value);
    if (!done) return null;
    closeModal();
    zavToast(`✅ Day ${done.day} reopened.`, 'success');
    await renderDayCloses();
    return done;
  });
}

async function showSettings() {
  const s = await zavDaySettings();
  const set = (id, fn) => {
    const el = byId(id);
    if (el) fn(el);
  };
  set('dc-no-drawer', (el) => (el.checked = s.noCashDrawer));
  set('dc-print-slips', (el) => (el.checked = s.printSlips));
  set('dc-denominations', (el) => (el.value = s.denominations.join(', ')));
}

/** Saves the settings card. */
export function saveDaySettingsCard(button) {
  return zavSingleRun('day-settings', button, async () => {
    const saved = await zavSaveDaySettings({
      noCashDrawer: byId('dc-no-drawer')?.checked,
      denominations: byId('dc-denominations')?.value,
      printSlips: byId('dc-print-slips')?.checked,
    });
    if (!saved) return null;
    await showSettings();
    zavToast('✅ Day close settings saved.', 'success');
    return saved;
  });
}
