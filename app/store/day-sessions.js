// The till's day records in the database: reading a till's day, a month of
// days, and changing one day in a transaction that re-reads it first. It
// also remembers which of this page's days are closed, so that a sale made
// after the close is booked on the next day without a read on the way.
// Who may change a day is checked by the operations above this layer.

import { zavCommit, zavIdbReq } from './db.js';
import { zavCursorEach } from './db-read.js';
import { on, EVENTS } from '../lib/events.js';
import { localDayKey } from '../lib/ranges.js';
import { dayAfter } from '../lib/day-drawer.js';
import { DAY_SESSIONS } from './db-schema.js';

export const DAY_STORE = DAY_SESSIONS.name;

const ofTill = (dbId, branch) => (s) => s && s.dbId === dbId && s.branch === branch;

/** Every day record of local days from..to ("YYYY-MM-DD", both included), by day. */
export async function daySessionsBetween(from, to) {
  const out = [];
  await zavCursorEach(DAY_STORE, 'day', { lo: from, hi: to }, (s) => {
    out.push(s);
  });
  return out;
}

/** The record of `day` on the till (this database `dbId` with `branch`), or null. */
export async function readDaySession(day, dbId, branch) {
  return (await daySessionsBetween(day, day)).find(ofTill(dbId, branch)) || null;
}

// Branch|day of the days known closed on this page's till.
const closed = new Set();
const loaded = new Set();
let tillDbId = '';

function remember(session) {
  if (!session || session.dbId !== tillDbId) return;
  const key = `${session.branch}|${session.day}`;
  if (session.status === 'closed') closed.add(key);
  else closed.delete(key);
}

/** Takes this page's till database and the days of `branch` that matter now (today's) into the memory. */
export async function loadTillDays(dbId, branch, now = new Date()) {
  tillDbId = dbId;
  loaded.add(branch);
  const today = localDayKey(now);
  const session = await readDaySession(today, dbId, branch);
  closed.delete(`${branch}|${today}`);
  remember(session);
  return session;
}

/**
 * The day a sale of `branch` made at `now` is booked on when that is not
 * its own: the next day while its own is closed on this till; else null.
 */
export function laterBookDay(branch, now = new Date()) {
  const day = localDayKey(now);
  return closed.has(`${branch}|${day}`) ? dayAfter(day) : null;
}

// A restore or another tab may change the records: the memory is read again.
on(EVENTS.storeCommitted, (marks) => {
  if (!tillDbId || !(marks || []).some((m) => m.store === DAY_STORE)) return;
  for (const branch of loaded) loadTillDays(tillDbId, branch).catch(() => {});
});

/**
 * Changes the till's record of `day` in one transaction: `change(found)`
 * gets the stored record (or null) and returns the record to store, or
 * throws to write nothing. Resolves with the stored record, its key set.
 */
export function changeDaySession(day, dbId, branch, change) {
  tillDbId = dbId;
  loaded.add(branch);
  return zavCommit(
    [DAY_STORE],
    async (tx) => {
      const store = tx.objectStore(DAY_STORE);
      const found = store.index
        ? await zavIdbReq(store.index('day').getAll(day))
        : (await zavIdbReq(store.getAll())).filter((s) => s?.day === day);
      const record = change(found.find(ofTill(dbId, branch)) || null);
      record.id = await zavIdbReq(store.put(record));
      return record;
    },
    { label: 'day record' },
  ).then((record) => {
    remember(record);
    return record;
  });
}
