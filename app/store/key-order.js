// Whether the invoices' keys follow their dates: every record dated, each
// key's date at or after the date of the key before it. While that holds, a
// date range is one primary key range, read without the date index (WebKit
// pays about 16 µs a record more through an index). The write path keeps
// the flag: each commit clears it at once; a few written keys are checked
// against their neighbours, many (a restore, an import) by a full pass in
// short transactions, so that sales are never held up by it. What the last
// check found is kept across loads (key-order-mark.js): a load whose mark
// still names the newest invoice makes no pass.
import { on, EVENTS } from '../lib/events.js';
import { state } from './state.js';
import { isFallbackMode } from './db.js';
import { readTx, zavGetAllIn } from './db-batch.js';
import { SLIM_STORE } from './db-derived.js';
import {
  dropLoadMark,
  forgetOrderMark,
  readOrderMark,
  saveOrderMark,
  zavOnOtherPageWrite,
  zavOrderQuiet,
  zavWritesBegun,
} from './key-order-mark.js';

const PASS_BATCH = 2000;
const PASS_PAUSE_MS = 30;
const NEIGHBOUR_CHECKS = 50;
// The slim copies share the invoices' keys and dates, so one flag holds for both.
const FLAG_OF = { sales: 'sales', [SLIM_STORE]: 'sales' };

// Per connection (a database opened again starts from its mark): gen moves
// on every commit, epoch on those a pass must start again for; broken once a
// write put a key out of order, checks counts the neighbour checks under way.
const flagsOf = new WeakMap(); // IDBDatabase -> Map('sales' -> flag)
let connections = 0;

function flagOf(store) {
  const name = FLAG_OF[store];
  if (!name || !state.db) return null;
  if (!flagsOf.has(state.db)) {
    // Writes through an earlier connection are in none of this one's checks.
    if (connections > 0) dropLoadMark();
    connections += 1;
    flagsOf.set(state.db, new Map());
  }
  const flags = flagsOf.get(state.db);
  if (!flags.has(name)) {
    flags.set(name, {
      known: false,
      broken: false,
      checks: 0,
      gen: 0,
      epoch: 0,
      passing: null,
      settled: null,
      pending: new Set(),
    });
  }
  return flags.get(name);
}

const follows = (flag) => flag.known && !flag.broken && flag.checks === 0;

const dated = (r) => r && typeof r.date === 'string' && r.date !== '';

// The store a pass reads: the slim copies when there are some (smaller records).
const passStore = () => (state.db?.objectStoreNames?.contains(SLIM_STORE) ? SLIM_STORE : 'sales');

function readBatch(store, after) {
  return readTx(store, (s, resolve, reject) => {
    const request = s.getAll(after === null ? null : IDBKeyRange.lowerBound(after, true), PASS_BATCH);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

/** Walks the whole store in key order; sets the flag unless a newer commit came meanwhile. */
function fullPass(flag) {
  if (!flag.passing) flag.passing = walk(flag);
  return flag.passing;
}

// True when keys follow dates, null when a large commit came during the walk.
async function scan(flag, epoch) {
  const store = passStore();
  let after = null;
  let last = '';
  for (;;) {
    const batch = await readBatch(store, after);
    if (flag.epoch !== epoch) return null;
    for (const r of batch) {
      if (!dated(r) || r.date < last) return false;
      last = r.date;
    }
    if (batch.length < PASS_BATCH) return true;
    after = batch[batch.length - 1].id;
    // A pause between batches: the screens' own reads go first.
    await new Promise((resolve) => {
      globalThis.setTimeout(resolve, PASS_PAUSE_MS);
    });
  }
}

// The newest record of the store a pass reads, as {id, date} (null: empty).
function readLast() {
  return readTx(passStore(), (s, resolve, reject) => {
    const request = s.openCursor(null, 'prev');
    request.onsuccess = () => {
      const c = request.result;
      resolve(c ? { id: c.primaryKey, date: c.value?.date } : null);
    };
    request.onerror = () => reject(request.error);
  });
}

// Whether the saved mark still names the newest record: nothing was added
// after it by a page that did not forget the mark. Before anything set this
// page's knowledge aside, the mark found at load serves: every write since
// then is among the keys the walk checks at its end.
async function markHolds() {
  const mark = readOrderMark(state.db) ?? readOrderMark(state.db, { sinceLoad: true });
  if (!mark) return false;
  const last = await readLast();
  return Boolean(last) && last.id === mark.key && last.date === mark.date;
}

// Saves what the checks found, unless a write began or is under way meanwhile.
async function keepMark(flag) {
  const db = state.db;
  const since = zavWritesBegun();
  if (!zavOrderQuiet(since)) return;
  try {
    const last = await readLast();
    if (last && dated(last) && zavOrderQuiet(since) && follows(flag) && !flag.passing && state.db === db)
      saveOrderMark(db, last);
  } catch (err) {
    console.warn('Key order not kept:', err);
  }
}

// The few keys written while the walk went on are checked against their
// neighbours at its end; a large commit starts the walk again.
async function walk(flag) {
  const epoch = flag.epoch;
  let ordered = null;
  try {
    ordered = (await markHolds()) || (flag.epoch === epoch ? await scan(flag, epoch) : null);
    if (flag.epoch !== epoch) ordered = null;
    while (ordered && flag.pending.size && flag.epoch === epoch) {
      const keys = [...flag.pending];
      flag.pending.clear();
      ordered = await neighboursHold(keys);
    }
  } catch (err) {
    console.warn('Key order not checked:', err);
  }
  flag.passing = null;
  if (ordered !== null && flag.epoch === epoch) {
    flag.pending.clear();
    Object.assign(flag, { broken: !ordered, known: true });
    if (ordered) await keepMark(flag);
    else forgetOrderMark();
  } else if (flag.epoch !== epoch) await fullPass(flag);
}

// Each written key against the records just before and after it: one
// backwards cursor gives the record and the one before, another the next.
function neighboursHold(keys) {
  return readTx(passStore(), (s, resolve, reject) => {
    let left = keys.length;
    let holds = true;
    const done = () => {
      left -= 1;
      if (left === 0) resolve(holds);
    };
    if (!left) resolve(true);
    for (const key of keys) {
      const back = s.openCursor(IDBKeyRange.upperBound(key), 'prev');
      let record;
      back.onerror = () => reject(back.error);
      back.onsuccess = () => {
        const c = back.result;
        if (record === undefined) {
          // Deleted: the rest stays in order.
          if (!c || c.primaryKey !== key) return done();
          record = c.value;
          if (!dated(record)) {
            holds = false;
            return done();
          }
          return c.continue();
        }
        if (c && c.value.date > record.date) holds = false;
        const next = s.openCursor(IDBKeyRange.lowerBound(key, true));
        next.onerror = () => reject(next.error);
        next.onsuccess = () => {
          if (next.result && next.result.value.date < record.date) holds = false;
          done();
        };
        return undefined;
      };
    }
  });
}

// Everything this page knew is set aside: the next question starts a pass.
function restart(flag) {
  dropLoadMark();
  flag.epoch += 1;
  flag.pending.clear();
  Object.assign(flag, { known: false, broken: false });
}

async function recheck(flag, marks) {
  if (marks.all || marks.ranges.length || marks.keys.length > NEIGHBOUR_CHECKS) {
    restart(flag);
    await fullPass(flag);
    return;
  }
  if (!flag.known) {
    // A walk under way (or to come) checks these keys at its end.
    for (const key of marks.keys) flag.pending.add(key);
    await fullPass(flag);
    return;
  }
  if (flag.broken) return; // a few writes do not put a shuffled store in order
  const epoch = flag.epoch;
  flag.checks += 1;
  let holds = false;
  try {
    holds = await neighboursHold([...new Set(marks.keys)]);
  } catch (err) {
    console.warn('Key order not checked:', err);
  }
  flag.checks -= 1;
  if (flag.epoch !== epoch) return; // the pass since then covers these keys
  if (!holds) {
    flag.broken = true;
    forgetOrderMark();
  } else if (follows(flag)) await keepMark(flag);
}

on(EVENTS.storeCommitted, (list) => {
  for (const marks of list) {
    if (marks.store !== 'sales' || !state.db) continue;
    const flag = flagOf('sales');
    flag.gen += 1;
    flag.settled = Promise.all([flag.settled, recheck(flag, marks)]);
  }
});

zavOnOtherPageWrite(() => {
  const flag = flagOf('sales');
  if (!flag) return;
  flag.gen += 1;
  restart(flag);
});

/**
 * Whether a date range of `store` (the invoices or their slim copies) can
 * be read as a range of keys. The first question starts the pass that finds out.
 */
export function zavKeysFollowDates(store) {
  const flag = flagOf(store);
  if (!flag || isFallbackMode() || !state.db) return false;
  if (!flag.known) fullPass(flag);
  return follows(flag);
}

/**
 * While keys of `store` follow dates: a test of whether they still do with
 * no commit since (a read by key checks it once under way); else null.
 */
export function zavKeyOrderWatch(store) {
  if (!zavKeysFollowDates(store)) return null;
  const flag = flagOf(store);
  const gen = flag.gen;
  return () => flag.gen === gen && follows(flag);
}

/** Whether keys follow dates once the checks under way are done (a pass first when none ran). */
export async function zavCheckKeyOrder(store) {
  const flag = flagOf(store);
  if (!flag || isFallbackMode() || !state.db) return false;
  for (let settled = null; settled !== flag.settled; ) {
    settled = flag.settled;
    await settled;
  }
  if (!flag.known) await fullPass(flag);
  return follows(flag);
}

/**
 * Every record of `store` whose date lies in `range` (an IDBKeyRange of
 * dates): by primary key from the first to the last of them while keys
 * follow dates, else through the date index. The same records either way,
 * in no set order.
 */
export function zavGetAllDated(store, range) {
  const flag = flagOf(store);
  if (!zavKeysFollowDates(store)) return zavGetAllIn(store, 'date', range);
  const gen = flag.gen;
  return readTx(store, (s, resolve, reject) => {
    const index = s.index('date');
    const fail = (request) => () => reject(request.error);
    const byIndex = () => {
      const all = index.getAll(range);
      all.onsuccess = () => resolve(all.result);
      all.onerror = fail(all);
    };
    const first = index.openKeyCursor(range);
    first.onerror = fail(first);
    first.onsuccess = () => {
      // A commit between the question and this read: the index answers.
      if (flag.gen !== gen || !follows(flag)) return byIndex();
      if (!first.result) return resolve([]);
      const lo = first.result.primaryKey;
      const last = index.openKeyCursor(range, 'prev');
      last.onerror = fail(last);
      last.onsuccess = () => {
        const all = s.getAll(IDBKeyRange.bound(lo, last.result.primaryKey));
        all.onsuccess = () => resolve(all.result);
        all.onerror = fail(all);
      };
      return undefined;
    };
  });
}
