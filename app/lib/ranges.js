// Key ranges: the one description of "which keys" shared by the index
// readers (as key ranges) and by fallback mode (as a plain value test).
// One is null (everything), {eq} (one key) or {lo, hi}, either optional.

/** @typedef {null | {eq: any} | {lo?: any, hi?: any, hiOpen?: boolean}} RangeSpec (`hiOpen`: `hi` itself is outside) */

const present = (v) => v !== undefined && v !== null && v !== '';

const pad2 = (n) => String(n).padStart(2, '0');
const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;
const DAY_MS = 86400000;

/** Whether `v` is a "YYYY-MM-DD" day of the calendar. */
export const isDayText = (v) => DAY_TEXT.test(String(v ?? '')) && Number.isFinite(Date.parse(`${v}T00:00:00Z`));

// A shop's day is its local calendar day; stored times stay UTC ISO texts.
// The day of a stored time therefore depends on the zone of the page that
// reads it: after a change of zone, records fall under the days of the new
// zone. Day keys written beside a record (stats-keys.js) keep the zone they
// were written in until the store upgrade that fills them again.

/**
 * The local calendar day ("YYYY-MM-DD") of a time: an ISO text, a Date or
 * milliseconds. A plain day text (a chosen payment date) is one already.
 * Text that is no time gives its first ten characters; nothing gives ''.
 */
export function localDayKey(value) {
  if (value === null || value === undefined || value === '') return '';
  if (typeof value === 'string' && DAY_TEXT.test(value)) return value;
  const d = value instanceof Date ? value : new Date(typeof value === 'number' ? value : String(value));
  if (Number.isNaN(d.getTime())) return String(value).slice(0, 10);
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/**
 * The ISO bounds of local day `day`: `lo` its local midnight, `hi` the next
 * day's (not part of it). Null unless `day` is a day. A midnight that a
 * clock change skips starts the day at the first time that exists.
 */
export function localDayBounds(day) {
  if (!isDayText(day)) return null;
  const [y, m, d] = String(day).split('-').map(Number);
  return { lo: new Date(y, m - 1, d).toISOString(), hi: new Date(y, m - 1, d + 1).toISOString() };
}

/**
 * Stored times (invoices, credit notes, stock logs) of the local days
 * `from` to `to` ("YYYY-MM-DD", both included, either may be empty): from
 * the from-day's midnight up to the midnight after the to-day. A bound that
 * is no day keeps the text compare of old (the to-text followed by U+FFFF).
 * @returns {RangeSpec}
 */
export function zavDateSpec(from, to) {
  if (!present(from) && !present(to)) return null;
  const spec = {};
  if (present(from)) spec.lo = localDayBounds(from)?.lo ?? String(from);
  if (present(to)) {
    const end = localDayBounds(to);
    if (end) {
      spec.hi = end.hi;
      spec.hiOpen = true;
    } else spec.hi = String(to) + '\uffff';
  }
  return spec;
}

/** Stock log dates: the same local days as every other store. */
export const zavLogsDateSpec = zavDateSpec;

const hasLo = (spec) => present(spec.lo);
const hasHi = (spec) => present(spec.hi);

/**
 * The description as an IDBKeyRange (null = everything). Throws the platform's
 * DataError for an impossible range (lo above hi); readers treat that as
 * "nothing to read".
 */
export function zavSpecToRange(spec, KeyRange = globalThis.IDBKeyRange) {
  if (!spec) return null;
  if ('eq' in spec) return KeyRange.only(spec.eq);
  const open = Boolean(spec.hiOpen);
  if (hasLo(spec) && hasHi(spec)) return KeyRange.bound(spec.lo, spec.hi, false, open);
  if (hasLo(spec)) return KeyRange.lowerBound(spec.lo);
  if (hasHi(spec)) return KeyRange.upperBound(spec.hi, open);
  return null;
}

/** The same test on a plain value: inclusive bounds (but an open `hi`), exact `eq`. */
export function zavSpecMatch(value, spec) {
  if (!spec) return true;
  if ('eq' in spec) return value === spec.eq;
  if (value === undefined || value === null) return false;
  if (hasLo(spec) && value < spec.lo) return false;
  if (hasHi(spec) && (value > spec.hi || (spec.hiOpen && value === spec.hi))) return false;
  return true;
}

/** The calendar day `n` days after `day` ("YYYY-MM-DD"; n may be negative). */
export const shiftDay = (day, n) => new Date(Date.parse(`${day}T00:00:00Z`) + n * DAY_MS).toISOString().slice(0, 10);

/**
 * The calendar days from `from` to `to`, both included (none when `to` comes
 * first); null unless both are days and there are at most `max` of them.
 */
export function dayList(from, to, max = Infinity) {
  if (!isDayText(from) || !isDayText(to)) return null;
  const days = [];
  for (let day = from; day <= to; day = shiftDay(day, 1)) {
    if (days.length >= max) return null;
    days.push(day);
  }
  return days;
}
