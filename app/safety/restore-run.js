// The two passes of a restore, without screens. Pass 1 reads the whole
// file and checks every record as its store will take it (it parses, its
// key is one the store accepts), refusing a damaged file before anything is
// touched. Pass 2 clears each chosen store and writes the file's records in
// batches of 1,000, in file order.
import { zavRsScan } from '../lib/backup-scan.js';
import {
  ZAV_RC_BATCH,
  VALID_STORES,
  backupVerdict,
  backupKeyValid,
  backupRecordProblem,
  normalizeRestoredRecord,
  storeTwiceProblem,
} from '../lib/backup-format.js';
import { dbHasStore, zavRsBump, zavRsClear, zavRsPut } from './backup-io.js';

// Stores whose numbering continues after the file's highest key when they are skipped.
const NUMBERED = ['sales', 'credit_notes'];

const yieldToPage = () => new Promise((r) => setTimeout(r, 0));

/**
 * Pass 1. Resolves with {counts, meta} (store -> records in the file);
 * rejects with the reason when the file must not be restored.
 */
export async function zavRsCheck(file, onPercent, sliceSize) {
  const counts = {};
  let meta;
  let problem = '';
  await zavRsScan(
    file,
    (name) => {
      if (Object.hasOwn(counts, name) && !problem) problem = storeTwiceProblem(name);
      counts[name] = 0;
    },
    (name, text) => {
      counts[name] = (counts[name] || 0) + 1;
      if (!problem) problem = backupRecordProblem(name, counts[name], text);
    },
    (text) => {
      try {
        meta = JSON.parse(text);
      } catch {
        meta = undefined;
      }
    },
    async (percent) => {
      if (onPercent) await onPercent(percent);
      await yieldToPage();
    },
    sliceSize,
  );
  const reason = backupVerdict(counts, meta, problem);
  if (reason) throw new Error(reason);
  return { counts, meta };
}

/** The stores of `validStores` that the file holds, in dialog order. */
export const restorableStores = (counts) => VALID_STORES.filter((s) => Object.hasOwn(counts, s));

/**
 * Pass 2. `chosen` are the stores to replace, `wipe` the history stores to
 * empty without restoring; `present` every store the file holds. Resolves
 * with the number of records that did not parse (dropped). When a write
 * fails it rejects with an error whose `stopped` says which stores were
 * replaced, which emptied and which left as they were.
 */
export async function zavRsApply(file, { chosen, wipe = [], present }, onPercent, sliceSize) {
  const chosenSet = new Set(chosen);
  const wipeSet = new Set(wipe);
  const skipSet = new Set(present.filter((s) => !chosenSet.has(s)));
  const maxIds = { sales: 0, credit_notes: 0 };
  const seen = {};
  const done = {}; // store -> 'emptied' once cleared, 'replaced' once all its records are in
  const jobs = [];
  let batch = null;
  let skipped = 0;
  const closeBatch = () => {
    if (!batch) return;
    if (batch.items.length) jobs.push({ put: batch.store, items: batch.items });
    jobs.push({ finished: batch.store });
    batch = null;
  };
  const drain = async () => {
    while (jobs.length) {
      const job = jobs.shift();
      if (job.clear) {
        await zavRsClear(job.clear);
        done[job.clear] = 'emptied';
      } else if (job.put) await zavRsPut(job.put, job.items);
      else done[job.finished] = 'replaced';
    }
  };
  // The file is read again here: a record that no longer passes pass 1's
  // check (the file changed in between) stops the restore, it is not written.
  const checked = (name, text) => {
    let record;
    try {
      record = JSON.parse(text);
    } catch {
      return null;
    }
    if (!backupKeyValid(name, record)) throw new Error(`record ${seen[name]} of "${name}" has an invalid key.`);
    return record;
  };
  try {
    await zavRsScan(
      file,
      (name) => {
        closeBatch();
        if (chosenSet.has(name) && dbHasStore(name)) {
          jobs.push({ clear: name });
          batch = { store: name, items: [] };
        } else if (wipeSet.has(name) && dbHasStore(name)) jobs.push({ clear: name });
      },
      (name, text) => {
        seen[name] = (seen[name] || 0) + 1;
        const numbered = skipSet.has(name) && NUMBERED.includes(name);
        if (!numbered && (!batch || batch.store !== name)) return;
        const record = checked(name, text);
        if (numbered) {
          if (record && Number(record.id) > maxIds[name]) maxIds[name] = record.id;
          return;
        }
        if (!record) {
          skipped += 1;
          return;
        }
        batch.items.push(normalizeRestoredRecord(name, record));
        if (batch.items.length >= ZAV_RC_BATCH) {
          jobs.push({ put: name, items: batch.items });
          batch.items = [];
        }
      },
      null,
      async (percent) => {
        await drain();
        if (onPercent) await onPercent(percent);
        await yieldToPage();
      },
      sliceSize,
    );
    closeBatch();
    await drain();
  } catch (err) {
    throw stoppedError(err, done, present);
  }
  for (const store of NUMBERED) {
    if (skipSet.has(store) && maxIds[store] > 0) await zavRsBump(store, maxIds[store]);
  }
  return skipped;
}

function stoppedError(err, done, present) {
  const stores = VALID_STORES.filter((s) => present.includes(s) && dbHasStore(s));
  const stopped = {
    reason: err?.message || String(err || 'Unknown error'),
    replaced: stores.filter((s) => done[s] === 'replaced'),
    emptied: stores.filter((s) => done[s] === 'emptied'),
    untouched: stores.filter((s) => !done[s]),
  };
  return Object.assign(new Error(stopped.reason), { stopped, cause: err });
}
