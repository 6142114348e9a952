// The Close Day window: the expected drawer, the counted cash (typed, or
// counted by notes and coins), the difference as it is typed, a note when
// it is not zero; closing prints the day's Z report.

import { state } from '../../store/state.js';
import { isAdminUser } from '../../store/current-user.js';
import { formatMoney } from '../../lib/numbers.js';
import { esc } from '../../lib/text.js';
import { localDayKey } from '../../lib/ranges.js';
import {
  closeInForce,
  countTotal,
  differenceWord,
  drawerDifference,
  expectedDrawer,
  expectedLines,
  typedAmount,
} from '../../lib/day-drawer.js';
import { byId } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavAlert, zavToast } from '../../shell/toast.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { currentTill, zavCloseDay, zavTodaySession } from './day-ops.js';
import { zavDaySettings } from './day-settings.js';
import { zReportFigures, printDayZReport } from '../reports/index.js';
import { renderDayBar } from './day-bar.js';

// The expected drawer the open window shows.
let expected = 0;

const line = (label, value, id = '') =>
  `<div class="dc-line"><span>${esc(label)}</span><strong${id ? ` id="${id}"` : ''}>${esc(value)}</strong></div>`;

function dialogHtml(day, fig, drawer, denominations) {
  const m = (v) => formatMoney(v, state.currencySymbol);
  const rows = denominations
    .map(
      (d) =>
        `<tr><td>${esc(m(d))}</td><td><input type="number" min="0" step="1" class="dc-denom" ` +
        `data-denom="${esc(d)}" aria-label="How many of ${esc(m(d))}" /></td></tr>`,
    )
    .join('');
  return (
    `<div id="dc-dialog" class="dc-dialog"><h3>Close Day — ${esc(day)}</h3>` +
    expectedLines(fig, drawer, state.currencySymbol)
      .map(([label, value]) => line(label, value, label === 'Expected in Drawer:' ? 'dc-expected' : ''))
      .join('') +
    `<label for="dc-counted">Counted cash</label>` +
    `<input type="text" id="dc-counted" class="dc-input" inputmode="decimal" autocomplete="off" />` +
    `<details class="dc-count"><summary>Count by notes and coins</summary>` +
    `<table class="dc-count-table"><tbody>${rows}</tbody></table></details>` +
    `<div id="dc-diff" class="dc-diff" data-diff="">Difference: —</div>` +
    `<label for="dc-note">Note <span id="dc-note-need" hidden>(needed: the drawer does not match)</span></label>` +
    `<textarea id="dc-note" class="dc-input" rows="2"></textarea>` +
    `<div class="dc-actions"><button type="button" class="btn btn-secondary" data-day="cancel">Cancel</button>` +
    `<button type="button" id="dc-confirm" class="btn btn-success" data-day="close-confirm">` +
    `<i class="fa-solid fa-print" aria-hidden="true"></i> Close Day &amp; Print Z Report</button></div></div>`
  );
}

/** Opens the window for today on this till, for the user who opened the day or an administrator. */
export async function openCloseDayDialog() {
  if (!state.currentUser) return zavAlert('Please sign in first.');
  const day = localDayKey(new Date());
  const session = await zavTodaySession();
  if (closeInForce(session)) return zavAlert(`The day ${day} is already closed on this till.`);
  if (session && !isAdminUser() && session.openedBy !== state.currentUser.username) {
    return zavAlert(`Only ${session.openedBy}, who opened this day, or an administrator can close it.`);
  }
  const [fig, settings] = await Promise.all([zReportFigures(day, day, currentTill().branch), zavDaySettings()]);
  const drawer = expectedDrawer(fig, session || {});
  expected = drawer.expected;
  openModal(dialogHtml(day, fig, drawer, settings.denominations));
  return drawer;
}

// [denomination, how many] of every line counted.
const countOf = () =>
  [...document.querySelectorAll('#dc-dialog .dc-denom')]
    .map((el) => [Number(el.dataset.denom), Math.trunc(Number(el.value) || 0)])
    .filter(([, n]) => n > 0);

/** Takes a count by denomination into the counted cash, and shows the difference. */
export function updateCloseDifference(fromCount = false) {
  const counted = byId('dc-counted');
  const diffBox = byId('dc-diff');
  if (!counted || !diffBox) return;
  const count = countOf();
  if (fromCount) counted.value = count.length ? countTotal(count).toFixed(2) : '';
  const cash = typedAmount(counted.value);
  if (cash === null) {
    diffBox.textContent = 'Difference: —';
    diffBox.dataset.diff = '';
    return;
  }
  const d = drawerDifference(cash, expected);
  diffBox.textContent = `Difference (${differenceWord(d)}): ${formatMoney(d, state.currencySymbol)}`;
  diffBox.dataset.diff = String(d);
  const need = byId('dc-note-need');
  if (need) need.hidden = d === 0;
}

/** Closes the day with what the window holds, prints the Z report and closes the window. */
export function confirmCloseDay(button) {
  return zavSingleRun('day-close', button, async () => {
    const count = countOf();
    const session = await zavCloseDay({
      counted: byId('dc-counted')?.value ?? '',
      count: count.length ? count : undefined,
      note: byId('dc-note')?.value ?? '',
    });
    if (!session) return null;
    closeModal();
    printDayZReport(session);
    const close = closeInForce(session);
    zavToast(
      `✅ Day ${session.day} closed. Difference: ${formatMoney(close.difference, state.currencySymbol)}`,
      'success',
    );
    await renderDayBar();
    return session;
  });
}
