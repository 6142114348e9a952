// The two passes of a restore, without screens. Pass 1 reads the whole
// file, counting and parsing every record, and refuses a damaged file
// before anything is touched. Pass 2 clears each chosen store and writes
// the file's records in batches of 1,000, in file order.
import { zavRsScan } from '../lib/backup-scan.js';
import { ZAV_RC_BATCH, VALID_STORES, backupVerdict, normalizeRestoredRecord } from '../lib/backup-format.js';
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
  let bad = null;
  await zavRsScan(
    file,
    (name) => {
      counts[name] = 0;
    },
    (name, text) => {
      counts[name] = (counts[name] || 0) + 1;
      if (bad) return;
      try {
        JSON.parse(text);
      } catch {
        bad = { store: name, index: counts[name] };
      }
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
  const reason = backupVerdict(counts, meta, bad);
  if (reason) throw new Error(reason);
  return { counts, meta };
}

/** The stores of `validStores` that the file holds, in dialog order. */
export const restorableStores = (counts) => VALID_STORES.filter((s) => Object.hasOwn(counts, s));

/**
 * Pass 2. `chosen` are the stores to replace, `wipe` the history stores to
 * empty without restoring; `present` every store the file holds. Resolves
 * with the number of records that did not parse (dropped).
 */
export async function zavRsApply(file, { chosen, wipe = [], present }, onPercent, sliceSize) {
  const chosenSet = new Set(chosen);
  const wipeSet = new Set(wipe);
  const skipSet = new Set(present.filter((s) => !chosenSet.has(s)));
  const maxIds = { sales: 0, credit_notes: 0 };
  const jobs = [];
  let batch = null;
  let skipped = 0;
  const queueBatch = () => {
    if (batch && batch.items.length) jobs.push({ put: batch.store, items: batch.items });
  };
  const drain = async () => {
    while (jobs.length) {
      const job = jobs.shift();
      if (job.clear) await zavRsClear(job.clear);
      else await zavRsPut(job.put, job.items);
    }
  };
  await zavRsScan(
    file,
    (name) => {
      queueBatch();
      batch = null;
      if (chosenSet.has(name) && dbHasStore(name)) {
        jobs.push({ clear: name });
        batch = { store: name, items: [] };
      } else if (wipeSet.has(name) && dbHasStore(name)) jobs.push({ clear: name });
    },
    (name, text) => {
      if (skipSet.has(name) && NUMBERED.includes(name)) {
        try {
          const id = Number(JSON.parse(text).id) || 0;
          if (id > maxIds[name]) maxIds[name] = id;
        } catch {
          /* its number is not known */
        }
        return;
      }
      if (!batch || batch.store !== name) return;
      let record;
      try {
        record = JSON.parse(text);
      } catch {
        skipped += 1;
        return;
      }
      batch.items.push(normalizeRestoredRecord(name, record));
      if (batch.items.length >= ZAV_RC_BATCH) {
        queueBatch();
        batch = { store: name, items: [] };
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
  queueBatch();
  batch = null;
  await drain();
  for (const store of NUMBERED) {
    if (skipSet.has(store) && maxIds[store] > 0) await zavRsBump(store, maxIds[store]);
  }
  return skipped;
}
