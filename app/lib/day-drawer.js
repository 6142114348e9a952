// A till's day: what its cash drawer should hold, what was counted, and the
// lines the Z report prints for it. The money the day took in cash comes from
// the period statistics (periodFigures' cashDrawer), never added up again
// here; this adds the opening float and the cash moved in and out by hand.
// No DOM, no store.

import { round2, safeFloat, moneyValue, formatMoney } from './numbers.js';
import { shiftDay } from './ranges.js';

/**
 * @typedef {object} CashMove
 * @property {'in'|'out'} kind cash added to the drawer, or paid out of it
 * @property {number} amount above 0
 * @property {string} reason
 * @property {string} by who moved it
 * @property {string} at ISO time
 */

/**
 * @typedef {object} DayClose
 * @property {string} at @property {string} by
 * @property {object} fig the day's periodFigures as they were at the close
 * @property {number} float @property {number} cashIn @property {number} cashOut
 * @property {number} expected @property {number} counted @property {number} difference counted − expected
 * @property {string} note @property {Array<[number, number]>} [count] [denomination, how many]
 */

/**
 * @typedef {object} DaySession one till's local day
 * @property {number} [id] @property {string} day "YYYY-MM-DD" @property {string} dbId @property {string} branch
 * @property {number} float @property {string} openedBy @property {string} openedAt
 * @property {'open'|'closed'} status @property {CashMove[]} moves
 * @property {DayClose[]} closes every close, oldest first; the last is in force while closed
 * @property {Array<{at: string, by: string, reason: string}>} reopenings
 */

/** Notes and coins offered for counting when the settings name none. */
export const DEFAULT_DENOMINATIONS = Object.freeze([5000, 1000, 500, 100, 50, 20, 10, 5, 2, 1]);

/** Below this a difference is no difference (a rounding cent). */
const NO_DIFFERENCE = 0.005;

/** A till: this database together with its branch. */
export const tillOf = (dbId, branch) => `${dbId}|${branch}`;

/** The till's short label in lists: its branch and the end of the database's identity. */
export const tillLabel = (session) => `${session?.branch || '-'} · ${String(session?.dbId || '').slice(-6) || '-'}`;

/** Sum of the cash moves of one kind. */
function movesTotal(moves, kind) {
  return (Array.isArray(moves) ? moves : []).reduce(
    (sum, m) => (m && m.kind === kind ? round2(sum + safeFloat(m.amount)) : sum),
    0,
  );
}

/**
 * What the drawer should hold: the float, plus the day's cash by the
 * statistics (cash sales, cash collected on credit, less cash refunds), plus
 * cash added, less paid-outs.
 * @param {{cashDrawer: number}} fig periodFigures of the day
 * @param {{float?: number, moves?: CashMove[]}} session
 */
export function expectedDrawer(fig, session) {
  const float = round2(safeFloat(session?.float));
  const cashTaken = round2(safeFloat(fig?.cashDrawer));
  const cashIn = movesTotal(session?.moves, 'in');
  const cashOut = movesTotal(session?.moves, 'out');
  return { float, cashTaken, cashIn, cashOut, expected: round2(float + cashTaken + cashIn - cashOut) };
}

/** The parts of the day's cash by the statistics: sales, collected on credit, refunds (they make up cashDrawer). */
export function cashParts(fig) {
  const f = (k) => safeFloat(fig?.[k]);
  return {
    sales: round2(f('cashFromSales')),
    onCredit: round2(f('cashFromCredit') + f('cashFromPosCredit') + f('cashFromDirCredit')),
    refunds: round2(f('cnCashRefund') + f('revCashRefund')),
  };
}

/** The lines of the expected drawer, each [label, value] as shown and printed. */
export function expectedLines(fig, drawer, symbol) {
  const m = (v) => formatMoney(v, symbol);
  const parts = cashParts(fig);
  return [
    ['Opening Float:', m(drawer.float)],
    ['Cash Sales:', m(parts.sales)],
    ['Cash Collected on Credit:', m(parts.onCredit)],
    ['Cash Refunds:', '-' + m(parts.refunds)],
    ['Cash Added:', m(drawer.cashIn)],
    ['Paid Out:', '-' + m(drawer.cashOut)],
    ['Expected in Drawer:', m(drawer.expected)],
  ];
}

/** Counted less expected: above 0 the drawer is over, below 0 short; a stray cent's fraction is 0. */
export function drawerDifference(counted, expected) {
  const d = round2(safeFloat(counted) - safeFloat(expected));
  return Math.abs(d) < NO_DIFFERENCE ? 0 : d;
}

/** "Over", "Short" or "Balanced" for a difference. */
export const differenceWord = (d) => (d > 0 ? 'Over' : d < 0 ? 'Short' : 'Balanced');

/** The cash a count by denomination comes to: Σ denomination × how many. */
export function countTotal(count) {
  return (Array.isArray(count) ? count : []).reduce(
    (sum, [value, n]) => round2(sum + safeFloat(value) * Math.max(0, Math.trunc(safeFloat(n)))),
    0,
  );
}

/**
 * The denominations of the settings' text ("5000, 1000, 0.5"): positive
 * amounts, largest first, each once; the default list when none is usable.
 */
export function parseDenominations(text) {
  const values = String(text ?? '')
    .split(/[\s,;]+/)
    .map((t) => moneyValue(t))
    .filter((v) => v !== null && v > 0)
    .map(round2);
  const unique = [...new Set(values)].sort((a, b) => b - a);
  return unique.length ? unique : [...DEFAULT_DENOMINATIONS];
}

/**
 * An amount typed by the cashier: a number of at least 0 (above 0 with
 * `positive`) below the money limit, rounded to cents; null when it is not.
 */
export function typedAmount(text, { positive = false } = {}) {
  const n = moneyValue(typeof text === 'string' ? text.trim() : text);
  if (n === null || n < 0 || (positive && n <= 0)) return null;
  return round2(n);
}

/** The close in force: the last one while the day is closed, else null. */
export const closeInForce = (session) =>
  session?.status === 'closed' && Array.isArray(session.closes) ? session.closes.at(-1) || null : null;

/** The day a sale belongs to when made on `day` after that day closed: the next one. */
export const dayAfter = (day) => shiftDay(day, 1);

/** The total over (+) or short (−) of the closes in force among `sessions`. */
export function totalDifference(sessions) {
  return (sessions || []).reduce((sum, s) => round2(sum + safeFloat(closeInForce(s)?.difference)), 0);
}

/** The Z report's drawer lines of a close, each [label, value] as printed. */
export function drawerLines(close, symbol) {
  const m = (v) => formatMoney(v, symbol);
  const lines = [
    ...expectedLines(close.fig, close, symbol),
    ['Counted:', m(close.counted)],
    [`Difference (${differenceWord(close.difference)}):`, m(close.difference)],
  ];
  if (close.note) lines.push(['Note:', close.note]);
  lines.push(['Closed by:', `${close.by} · ${new Date(close.at).toLocaleString()}`]);
  return lines;
}

/** The Z report's lines for the cash moved by hand, in the order they were made. */
export function moveLines(moves, symbol) {
  return (Array.isArray(moves) ? moves : []).map((mv) => [
    `${mv.kind === 'in' ? 'Cash In' : 'Paid Out'} · ${new Date(mv.at).toLocaleTimeString()} · ${mv.by}:`,
    `${mv.kind === 'in' ? '' : '-'}${formatMoney(mv.amount, symbol)} ${mv.reason ? `(${mv.reason})` : ''}`.trim(),
  ]);
}
