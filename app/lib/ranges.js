// Key ranges: the one description of "which keys" shared by the index
// readers (as key ranges) and by fallback mode (as a plain value test).
// One is null (everything), {eq} (one key) or {lo, hi}, either optional.

/** @typedef {null | {eq: any} | {lo?: any, hi?: any}} RangeSpec */

const present = (v) => v !== undefined && v !== null && v !== '';

/**
 * Invoice and credit note dates (UTC ISO texts). "YYYY-MM-DD" bounds; the
 * U+FFFF suffix lets every time of the to-day sort inside the range.
 * @returns {RangeSpec}
 */
export function zavDateSpec(from, to) {
  if (!present(from) && !present(to)) return null;
  const spec = {};
  if (present(from)) spec.lo = String(from);
  if (present(to)) spec.hi = String(to) + '\uffff';
  return spec;
}

/**
 * Stock log dates: the from-day from midnight UTC, the to-day up to
 * 23:59:59 local time (the stock log screen works in local days).
 * @returns {RangeSpec}
 */
export function zavLogsDateSpec(from, to) {
  if (!present(from) && !present(to)) return null;
  const spec = {};
  if (present(from)) {
    const d = new Date(String(from));
    spec.lo = Number.isNaN(d.getTime()) ? String(from) : d.toISOString();
  }
  if (present(to)) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(String(to));
    const d = m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 23, 59, 59) : new Date(NaN);
    spec.hi = Number.isNaN(d.getTime()) ? String(to) + '\uffff' : d.toISOString();
  }
  return spec;
}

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
  if (hasLo(spec) && hasHi(spec)) return KeyRange.bound(spec.lo, spec.hi);
  if (hasLo(spec)) return KeyRange.lowerBound(spec.lo);
  if (hasHi(spec)) return KeyRange.upperBound(spec.hi);
  return null;
}

/** The same test on a plain value: inclusive bounds, exact `eq`. */
export function zavSpecMatch(value, spec) {
  if (!spec) return true;
  if ('eq' in spec) return value === spec.eq;
  if (value === undefined || value === null) return false;
  if (hasLo(spec) && value < spec.lo) return false;
  if (hasHi(spec) && value > spec.hi) return false;
  return true;
}

const DAY_TEXT = /^\d{4}-\d{2}-\d{2}$/;
const DAY_MS = 86400000;

/** Whether `v` is a "YYYY-MM-DD" day of the calendar. */
export const isDayText = (v) => DAY_TEXT.test(String(v ?? '')) && Number.isFinite(Date.parse(`${v}T00:00:00Z`));

/** The UTC day `n` days after `day` ("YYYY-MM-DD"; n may be negative). */
export const shiftDay = (day, n) => new Date(Date.parse(`${day}T00:00:00Z`) + n * DAY_MS).toISOString().slice(0, 10);

/**
 * The UTC days from `from` to `to`, both included (none when `to` comes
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
