// The till's day: opening it with a float, cash moved in and out by hand,
// the close with the counted drawer, and an administrator's reopening. Each
// operation checks who may run it and tells the user why it refused
// (resolving null); the records change only through changeDaySession.

import { state } from '../../store/state.js';
import { changeDaySession, loadTillDays, readDaySession } from '../../store/day-sessions.js';
import { isAdminUser } from '../../store/current-user.js';
import { localDayKey } from '../../lib/ranges.js';
import { formatMoney } from '../../lib/numbers.js';
import { closeInForce, countTotal, drawerDifference, expectedDrawer, typedAmount } from '../../lib/day-drawer.js';
import { zavAlert } from '../../shell/toast.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { rcDbId } from '../../safety/index.js';
import { zReportFigures } from '../reports/index.js';
import { zavDaySettings } from './day-settings.js';

/** A refusal inside a day's transaction: its message is the user's. */
class DayRefusal extends Error {}

const refuse = (message) => {
  zavAlert(message);
  return null;
};

/** This page's till: the database's identity with the working branch. */
export const currentTill = () => ({ dbId: rcDbId(), branch: state.currentBranch });

const userName = () => state.currentUser?.username || '';

function newSession(day, { dbId, branch }, float, now) {
  return {
    day,
    dbId,
    branch,
    float,
    openedBy: userName(),
    openedAt: now.toISOString(),
    status: 'open',
    moves: [],
    closes: [],
    reopenings: [],
  };
}

// Runs `change(found)` on the till's record of `day`; a refusal becomes the user's message.
async function changeDay(day, change) {
  const till = currentTill();
  try {
    return await changeDaySession(day, till.dbId, till.branch, (found) => change(found, till));
  } catch (err) {
    if (err instanceof DayRefusal) return refuse(err.message);
    throw err;
  }
}

/** The till's record of today (or of `day`), read from the database; null when the day was not opened. */
export async function zavTodaySession({ day = localDayKey(new Date()) } = {}) {
  const { dbId, branch } = currentTill();
  return day === localDayKey(new Date()) ? loadTillDays(dbId, branch) : readDaySession(day, dbId, branch);
}

/** Opens today on this till with `floatText` in the drawer; any signed-in user. */
export async function zavOpenDay(floatText, { now = new Date() } = {}) {
  if (!state.currentUser) return refuse('Please sign in first.');
  const float = typedAmount(floatText);
  if (float === null) return refuse('Enter the opening float: an amount of 0 or more.');
  const day = localDayKey(now);
  return changeDay(day, (found, till) => {
    if (found) throw new DayRefusal(`The day ${day} is already open on this till (opened by ${found.openedBy}).`);
    return newSession(day, till, float, now);
  });
}

/**
 * Books cash put into the drawer (`kind` "in") or paid out of it ("out")
 * today; any signed-in user, once the day is open (a till with no cash
 * drawer opens it with no float). A wrong entry stays and is undone by an
 * opposite one.
 */
export async function zavCashMove(kind, amountText, reason, { now = new Date() } = {}) {
  if (!state.currentUser) return refuse('Please sign in first.');
  if (kind !== 'in' && kind !== 'out') return refuse('Choose Cash Added or Paid Out.');
  const amount = typedAmount(amountText, { positive: true });
  if (amount === null) return refuse('Enter an amount above 0.');
  const why = String(reason ?? '').trim();
  if (!why) return refuse('Enter the reason for this cash movement.');
  const day = localDayKey(now);
  const { noCashDrawer } = await zavDaySettings();
  return changeDay(day, (found, till) => {
    // The float is asked for first, unless the till has no drawer to count.
    if (!found && !noCashDrawer) throw new DayRefusal('Open the day first: enter the opening float.');
    if (found?.status === 'closed') {
      throw new DayRefusal(`The day ${day} is closed on this till. An administrator can reopen it.`);
    }
    const session = found || newSession(day, till, 0, now);
    session.moves = [...(session.moves || []), { kind, amount, reason: why, by: userName(), at: now.toISOString() }];
    return session;
  });
}

/** Whether the signed-in user may close `session`: the one who opened it, or an administrator. */
const mayClose = (session) => isAdminUser() || !session || session.openedBy === userName();

/**
 * Closes today (or `day`) on this till: the day's figures by the period
 * statistics, the expected drawer, the counted cash (typed, or a count by
 * denomination [[value, how many]]) and its difference, which needs a note
 * unless it is 0. Stores the close with the day; resolves with the record.
 */
export async function zavCloseDay({ counted, count, note = '', day, now = new Date() } = {}) {
  if (!state.currentUser) return refuse('Please sign in first.');
  const closing = day || localDayKey(now);
  const till = currentTill();
  const before = await readDaySession(closing, till.dbId, till.branch);
  if (!mayClose(before)) {
    return refuse(`Only ${before.openedBy}, who opened this day, or an administrator can close it.`);
  }
  const hasCount = Array.isArray(count) && count.some(([, n]) => Number(n) > 0);
  const cash = hasCount ? countTotal(count) : typedAmount(counted);
  if (cash === null) return refuse('Enter the counted cash: an amount of 0 or more.');
  const fig = await zReportFigures(closing, closing, till.branch);
  const why = String(note ?? '').trim();
  return changeDay(closing, (found) => {
    if (found?.status === 'closed') throw new DayRefusal(`The day ${closing} is already closed on this till.`);
    if (!mayClose(found)) throw new DayRefusal('Only the user who opened this day or an administrator can close it.');
    const session = found || newSession(closing, till, 0, now);
    const drawer = expectedDrawer(fig, session);
    const difference = drawerDifference(cash, drawer.expected);
    if (difference !== 0 && !why) {
      throw new DayRefusal(
        `The counted cash differs from the expected ${formatMoney(drawer.expected, state.currencySymbol)} ` +
          `by ${formatMoney(difference, state.currencySymbol)}. Enter a note saying why.`,
      );
    }
    const close = {
      at: now.toISOString(),
      by: userName(),
      fig,
      float: drawer.float,
      cashIn: drawer.cashIn,
      cashOut: drawer.cashOut,
      expected: drawer.expected,
      counted: cash,
      difference,
      note: why,
      ...(hasCount ? { count: count.map(([v, n]) => [Number(v), Math.max(0, Math.trunc(Number(n) || 0))]) } : {}),
    };
    session.closes = [...(session.closes || []), close];
    session.status = 'closed';
    return session;
  });
}

/** Reopens a closed day of this till with a reason; administrators only. Every close stays with the day. */
export async function zavReopenDay(day, reason, { now = new Date() } = {}) {
  if (!zavRequireAdmin()) return null;
  const why = String(reason ?? '').trim();
  if (!why) return refuse('Enter the reason for reopening this day.');
  return changeDay(String(day), (found) => {
    if (!closeInForce(found)) throw new DayRefusal(`The day ${day} is not closed on this till.`);
    found.reopenings = [...(found.reopenings || []), { at: now.toISOString(), by: userName(), reason: why }];
    found.status = 'open';
    return found;
  });
}
