// Sign-in throttling. Failed attempts are counted per typed user name (known
// or not) in the settings record, so a reload or another tab sees the same
// count. After FREE_FAILURES each further attempt must wait, doubling from
// FIRST_WAIT_MS up to MAX_WAIT_MS; a success clears the name's count.
// An attempt is counted before its password is checked, in one transaction,
// so attempts started at once in several tabs are all counted.

import { zavCommit, zavIdbReq } from '../store/db.js';

export const FREE_FAILURES = 5;
const FIRST_WAIT_MS = 1000;
const MAX_WAIT_MS = 5 * 60 * 1000;
/** Names whose count is kept; the fewest failures are forgotten first. */
export const MAX_NAMES = 200;

const SETTINGS_ID = 1;
const FIELD = 'signInFailures';

/** How long the next attempt must wait after `failures` failures. */
export function waitAfter(failures) {
  const n = Math.floor(Number(failures) || 0);
  if (n < FREE_FAILURES) return 0;
  return Math.min(MAX_WAIT_MS, FIRST_WAIT_MS * 2 ** Math.min(n - FREE_FAILURES, 30));
}

/** When the next attempt for an entry {count, last} may be made (ms). */
function retryAt(entry) {
  if (!entry) return 0;
  return (Number(entry.last) || 0) + waitAfter(entry.count);
}

/** "Try again in 8 seconds." and the like, for a wait of `ms`. */
export function retryText(ms) {
  const secs = Math.max(1, Math.ceil(ms / 1000));
  if (secs < 60) return `Try again in ${secs} second${secs === 1 ? '' : 's'}.`;
  const mins = Math.ceil(secs / 60);
  return `Try again in ${mins} minute${mins === 1 ? '' : 's'}.`;
}

/** The message for an attempt refused because it came too early. */
export function throttledMessage(ms) {
  return `⛔ Too many failed sign-ins for this user name.\n${retryText(ms)}`;
}

const entriesOf = (rec) =>
  Array.isArray(rec?.[FIELD]) ? rec[FIELD].filter((e) => e && typeof e.name === 'string') : [];

/**
 * The list after an attempt for `name` at `now`: {refused, waitMs} when it
 * comes too early (nothing changes), else the count is one higher.
 */
export function countAttempt(list, name, now) {
  const entries = [...list];
  const at = entries.findIndex((e) => e.name === name);
  const entry = at >= 0 ? entries[at] : null;
  const readyAt = retryAt(entry);
  if (entry && now < readyAt) return { refused: true, waitMs: readyAt - now, entries: list };
  const next = { name, count: (entry ? Number(entry.count) || 0 : 0) + 1, last: now };
  if (at >= 0) entries[at] = next;
  else entries.push(next);
  if (entries.length > MAX_NAMES) {
    // Flooding with new names must not push out a name under attack.
    const drop = entries.reduce(
      (lo, e, i) =>
        e.name !== name &&
        (lo < 0 || e.count < entries[lo].count || (e.count === entries[lo].count && e.last < entries[lo].last))
          ? i
          : lo,
      -1,
    );
    if (drop >= 0) entries.splice(drop, 1);
  }
  return { refused: false, entries };
}

function changeRecord(change) {
  return zavCommit(
    ['settings'],
    async (tx) => {
      const store = tx.objectStore('settings');
      const found = await zavIdbReq(store.get(SETTINGS_ID));
      const rec = found && typeof found === 'object' ? found : {};
      const result = change(rec);
      if (result.write) {
        if (rec.id === undefined || rec.id === null) rec.id = SETTINGS_ID;
        await zavIdbReq(store.put(rec));
      }
      return result;
    },
    { label: 'sign-in count' },
  );
}

/**
 * Counts an attempt for the typed `name` before it is checked.
 * @returns {Promise<{refused:boolean, waitMs?:number}>}
 */
export function beginAttempt(name, now = Date.now()) {
  return changeRecord((rec) => {
    const r = countAttempt(entriesOf(rec), name, now);
    if (!r.refused) rec[FIELD] = r.entries;
    return { write: !r.refused, refused: r.refused, waitMs: r.waitMs };
  });
}

/** How long the next attempt for `name` must wait after this failure (0: none). */
export async function waitAfterFailure(name, now = Date.now()) {
  const { entry } = await changeRecord((rec) => ({ write: false, entry: entriesOf(rec).find((e) => e.name === name) }));
  return Math.max(0, retryAt(entry) - now);
}

/** A success: the name's count starts again. */
export function clearAttempts(name) {
  return changeRecord((rec) => {
    const list = entriesOf(rec);
    if (!list.some((e) => e.name === name)) return { write: false };
    rec[FIELD] = list.filter((e) => e.name !== name);
    return { write: true };
  });
}
