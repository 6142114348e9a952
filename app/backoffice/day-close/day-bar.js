// The day's bar on the POS: asks for the opening float at the first sign-in
// of a day on this till (unless the shop has no cash drawer), then says since
// when the day is open and offers cash in and out and the close. It never
// covers the till: selling goes on while the float is not entered yet.

import { state } from '../../store/state.js';
import { formatMoney } from '../../lib/numbers.js';
import { esc } from '../../lib/text.js';
import { closeInForce, dayAfter } from '../../lib/day-drawer.js';
import { byId } from '../../shell/dom.js';
import { zavTodaySession } from './day-ops.js';
import { zavDaySettings } from './day-settings.js';

const timeText = (iso) => new Date(iso).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });

const BUTTONS =
  '<button type="button" id="day-move-btn" class="btn btn-secondary" data-day="move">' +
  '<i class="fa-solid fa-money-bill-transfer" aria-hidden="true"></i> Cash In / Out</button>' +
  '<button type="button" id="day-close-btn" class="btn btn-secondary" data-day="close">' +
  '<i class="fa-solid fa-cash-register" aria-hidden="true"></i> Close Day</button>';

function barHtml(session, settings) {
  const sym = state.currencySymbol;
  const close = closeInForce(session);
  if (close) {
    return {
      state: 'closed',
      html:
        `<span class="day-bar-text">🔒 Day ${esc(session.day)} closed at ${esc(timeText(close.at))} by ` +
        `${esc(close.by)}. Sales now count on ${esc(dayAfter(session.day))}.</span>`,
    };
  }
  if (session) {
    return {
      state: 'open',
      html:
        `<span class="day-bar-text">☀️ Day open since ${esc(timeText(session.openedAt))} by ${esc(session.openedBy)}` +
        ` · Float ${esc(formatMoney(session.float, sym))}</span>${BUTTONS}`,
    };
  }
  if (settings.noCashDrawer)
    return { state: 'none', html: `<span class="day-bar-text">Day not opened.</span>${BUTTONS}` };
  return {
    state: 'ask',
    html:
      '<span class="day-bar-text">☀️ Open the day: count the cash in the drawer.</span>' +
      '<label for="day-float">Opening float</label>' +
      '<input type="text" id="day-float" class="pos-input day-float" inputmode="decimal" autocomplete="off" placeholder="0.00" />' +
      '<button type="button" id="day-open-btn" class="btn btn-success" data-day="open">Open Day</button>' +
      BUTTONS,
  };
}

let drawn = 0;

/**
 * Draws the bar for the signed-in user and this till's day; `data-state`
 * says what it shows once drawn: "ask", "open", "closed" or "none".
 */
export async function renderDayBar() {
  const bar = byId('pos-day-bar');
  if (!bar) return;
  const mine = ++drawn;
  if (!state.currentUser) {
    bar.hidden = true;
    bar.dataset.state = '';
    return;
  }
  bar.setAttribute('aria-busy', 'true');
  try {
    const [session, settings] = await Promise.all([zavTodaySession(), zavDaySettings()]);
    if (mine !== drawn) return;
    const shown = barHtml(session, settings);
    // A float being typed stays while nothing changed.
    if (bar.dataset.state !== shown.state || shown.state !== 'ask') bar.innerHTML = shown.html;
    bar.dataset.state = shown.state;
    bar.hidden = false;
  } catch (err) {
    console.error('Day bar not drawn:', err);
  } finally {
    if (mine === drawn) bar.removeAttribute('aria-busy');
  }
}
