// Text helpers shared by every screen. All markup escaping goes through `esc`.
import { formatMoney, BAD_MONEY_MARK } from './numbers.js';
import { localDayKey } from './ranges.js';

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/** Escapes a value for use in markup text and quoted attributes. */
export function esc(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (c) => ESC[c]);
}

const NO_NAME = '(no name)';
/** The broken-amount mark in markup, saying what it means on hover. */
export const BAD_AMOUNT_HTML = `<span class="zav-bad-amount" title="Not a valid amount: check this record">${BAD_MONEY_MARK}</span>`;

/** A record's name as shown; "(no name)" when it has none. */
export function nameText(value) {
  if (value === null || value === undefined) return NO_NAME;
  const text = String(value);
  return text.trim() === '' ? NO_NAME : text;
}

/** An amount for markup: escaped text, or the broken-amount mark with a tooltip. */
export function moneyHtml(value, symbol) {
  const text = formatMoney(value, symbol);
  return text === BAD_MONEY_MARK ? BAD_AMOUNT_HTML : esc(text);
}

/** Calls `fn` once `ms` have passed since the last call. */
export function debounce(fn, ms) {
  let timer = null;
  return function debounced(...args) {
    clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      fn.apply(this, args);
    }, ms);
  };
}

const pad2 = (n) => String(n).padStart(2, '0');
const PLAIN_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** "YYYY-MM-DD" of the calendar day the user sees (the UTC day is off near midnight). */
export const localDateText = (d = new Date()) => localDayKey(d);

/**
 * "MM/DD/YYYY". A plain "YYYY-MM-DD" is rearranged as it stands (reading it
 * as a date would shift it by the time zone); text that is no date is shown
 * as it is.
 */
export function fmtDate(value) {
  if (value === null || value === undefined || value === '') return '';
  if (typeof value === 'string') {
    const m = PLAIN_DAY.exec(value.trim());
    if (m) return `${m[2]}/${m[3]}/${m[1]}`;
  }
  const d = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(d.getTime())) return String(value);
  return `${pad2(d.getMonth() + 1)}/${pad2(d.getDate())}/${d.getFullYear()}`;
}

/** Date, ", ", local time. */
export function fmtDateTime(value) {
  if (value === null || value === undefined || value === '') return '';
  const d = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(d.getTime())) return String(value);
  return `${fmtDate(d)}, ${d.toLocaleTimeString()}`;
}
