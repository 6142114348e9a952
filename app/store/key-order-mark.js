// The key order kept across page loads: the newest invoice's key and date
// when the order last held, in Web Storage. Every write to the invoices
// forgets it before its transaction opens; it is saved again only while no
// write is under way and none began since the check that found the order.
// So a mark read at load stands for the store as the last check left it,
// whatever became of the page after a write began.
import { on, EVENTS } from '../lib/events.js';
import { SLIM_STORE } from './db-derived.js';

/** Web Storage key of the mark: JSON { v, db, version, key, date }. */
export const ORDER_MARK_KEY = 'zav_key_order_v1';

const WATCHED = new Set(['sales', SLIM_STORE]);
let begun = 0;
let open = 0;

const touches = (names) => (names || []).some((name) => WATCHED.has(name));

function store() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Drops the mark; the next load checks the order afresh. */
export function forgetOrderMark() {
  try {
    store()?.removeItem(ORDER_MARK_KEY);
  } catch {
    /* a mark that cannot be removed cannot be read either */
  }
}

on(EVENTS.storeWritten, (names) => {
  if (!touches(names)) return;
  begun += 1;
  open += 1;
  forgetOrderMark();
});
on(EVENTS.storeWriteEnded, (names) => {
  if (touches(names)) open = Math.max(0, open - 1);
});

// Another page of this shop began a write (it forgot the mark): what this
// page knows of the order no longer covers every record.
const othersWriting = new Set();
globalThis.addEventListener?.('storage', (e) => {
  if ((e.key !== null && e.key !== ORDER_MARK_KEY) || e.newValue !== null) return;
  begun += 1;
  for (const fn of othersWriting) fn();
});

/** Calls `fn` whenever another page begins a write to the invoices. */
export const zavOnOtherPageWrite = (fn) => othersWriting.add(fn);

/** A count of the writes to the invoices begun in this page: pass it back to zavOrderQuiet. */
export const zavWritesBegun = () => begun;

/** Whether no write to the invoices is under way and none began since `since`. */
export const zavOrderQuiet = (since) => open === 0 && begun === since;

/** Saves the mark for `db` with its newest invoice `last` ({id, date}). */
export function saveOrderMark(db, last) {
  const mark = { v: 1, db: db.name, version: db.version, key: last.id, date: last.date };
  try {
    store()?.setItem(ORDER_MARK_KEY, JSON.stringify(mark));
  } catch {
    /* full or blocked: the next load makes a pass */
  }
}

const readRaw = () => {
  try {
    return store()?.getItem(ORDER_MARK_KEY) ?? null;
  } catch {
    return null;
  }
};

// As the page found it: a sale made before the first check forgets the
// saved mark, and the check then goes from this one and the sale's keys.
let atLoad = readRaw();

/** The mark found at load no longer stands for the store (a restore, another connection). */
export function dropLoadMark() {
  atLoad = null;
}

/**
 * The saved newest key and date for `db`, or null when none is saved for it;
 * `sinceLoad` takes the mark the page found at load instead (once).
 */
export function readOrderMark(db, { sinceLoad = false } = {}) {
  const raw = sinceLoad ? atLoad : readRaw();
  if (sinceLoad) atLoad = null;
  let mark;
  try {
    mark = JSON.parse(raw ?? 'null');
  } catch {
    return null;
  }
  if (!mark || mark.v !== 1 || mark.db !== db.name || mark.version !== db.version) return null;
  const keyOk = typeof mark.key === 'number' || typeof mark.key === 'string';
  if (!keyOk || typeof mark.date !== 'string' || mark.date === '') return null;
  return { key: mark.key, date: mark.date };
}
