// The small-file save: finish a cut-off save, guard the folder, then write
// every out-of-date bucket as its own file, 40 files a group.
import { dbTx, zavIdbReq } from '../../store/db.js';
import { ZAV_RC_STORES, backupRecord } from '../../lib/backup-format.js';
import {
  CORE_STORES,
  MANIFEST,
  ZAV_RC_CHUNK,
  ZAV_RC_GROUP,
  bucketRange,
  chunkName,
  chunkText,
  isBucketKey,
  manifestText,
  parseChunkName,
} from '../../lib/rc-layout.js';
import { zavRcApplyGroup, zavRcGuardFolder, zavRcRecoverPending } from '../../lib/rc-commit.js';
import { dbHasStore } from '../backup-io.js';
import { zavRcAdapter } from './adapter.js';
import { rcState, rcDbId } from './rc-state.js';
import { endInFlight, markAllStores, saveDirtyMap, takeDirty, zavRcMarkBucket, zavRcMarkStore } from './dirty.js';

const GROUP_PAUSE_MS = 5;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const appVersion = () => (typeof globalThis.APP_VERSION === 'string' ? globalThis.APP_VERSION : '');

/** A refusal of the folder guard: the save pauses until the user decides. */
export class GuardRefusal extends Error {}

// Keys outside the numbered buckets: below 0, and from Infinity on (dates, texts, ...).
const OTHER_RANGES = () => [IDBKeyRange.upperBound(0, true), IDBKeyRange.lowerBound(Infinity)];

/**
 * The buckets of `store` that hold records: from each bucket's first key it
 * seeks the next bucket's. (A key cursor's continue(key) costs Chromium far
 * more per jump than a one-key read from the same bound.)
 */
function bucketsInDb(store) {
  const walk = (s) =>
    new Promise((resolve, reject) => {
      const found = [];
      const seek = (from) => {
        const req = s.getAllKeys(IDBKeyRange.lowerBound(from), 1);
        req.onerror = () => reject(req.error);
        req.onsuccess = () => {
          const [key] = req.result;
          if (key === undefined) return resolve(found);
          if (!isBucketKey(key)) {
            found.push('o');
            return resolve(found);
          }
          const b = Math.floor(key / ZAV_RC_CHUNK);
          found.push(b);
          return seek((b + 1) * ZAV_RC_CHUNK);
        };
      };
      seek(0);
    });
  return dbTx(store, 'readonly', (s) =>
    Promise.all([walk(s), zavIdbReq(s.count(IDBKeyRange.upperBound(0, true)))]).then(([found, negatives]) =>
      negatives && !found.includes('o') ? [...found, 'o'] : found,
    ),
  );
}

/** The records of one bucket, in key order. */
export function readBucket(store, bucket) {
  if (bucket !== 'o') {
    const { lower, upper } = bucketRange(bucket);
    return dbTx(store, 'readonly', (s) => s.getAll(IDBKeyRange.bound(lower, upper, false, true)));
  }
  return dbTx(store, 'readonly', (s) =>
    Promise.all(OTHER_RANGES().map((range) => zavIdbReq(s.getAll(range)))).then((parts) => parts.flat()),
  );
}

/** Whether no core store holds a record. */
async function appIsEmpty() {
  for (const store of CORE_STORES) {
    if (!dbHasStore(store)) continue;
    if ((await dbTx(store, 'readonly', (s) => s.count())) > 0) return false;
  }
  return true;
}

/** The folder guard for this database: {refuse} or {fullRewrite}. */
export async function zavRcCheckFolder(A) {
  return zavRcGuardFolder(A, { appEmpty: await appIsEmpty(), dbId: rcDbId(), force: rcState.force });
}

const writeManifest = (A, state) => A.put(MANIFEST, manifestText({ state, dbId: rcDbId(), version: appVersion() }));

// Every bucket to write: whole stores from the database and the folder, marked buckets as they are.
async function bucketList(A, taken) {
  const list = [];
  let folderNames = null;
  for (const store of ZAV_RC_STORES) {
    const e = taken.get(store);
    if (!e || !dbHasStore(store)) continue;
    if (!e.all) {
      for (const b of e.buckets) list.push({ store, bucket: b });
      continue;
    }
    const buckets = new Set(await bucketsInDb(store));
    folderNames ??= await A.list();
    for (const name of folderNames) {
      const parsed = parseChunkName(name);
      if (parsed?.store === store) buckets.add(parsed.bucket);
    }
    for (const b of buckets) list.push({ store, bucket: b });
  }
  return list;
}

async function itemOf({ store, bucket }) {
  const name = chunkName(store, bucket);
  const records = await readBucket(store, bucket);
  if (!records.length) return { name, del: true };
  return {
    name,
    del: false,
    text: chunkText(
      store,
      bucket,
      records.map((r) => backupRecord(store, r)),
    ),
  };
}

function markAgain(list) {
  for (const { store, bucket } of list) zavRcMarkBucket(store, bucket);
}

function putBack(taken) {
  for (const [store, e] of taken) {
    if (e.all) zavRcMarkStore(store);
    else for (const b of e.buckets) zavRcMarkBucket(store, b);
  }
}

/** One small-file save; `onProgress(text)` shows how far a long save is. */
export async function zavRcChunkSave(onProgress = () => {}) {
  if (rcState.blocked && !rcState.force) throw new GuardRefusal(rcState.blockMessage);
  const A = zavRcAdapter();
  if (!rcState.pendingHandled) {
    await zavRcRecoverPending(A, true);
    rcState.pendingHandled = true;
  }
  if (!rcState.folderChecked) {
    const verdict = await zavRcCheckFolder(A);
    if (verdict.refuse) {
      rcState.blocked = true;
      rcState.blockMessage = verdict.refuse;
      throw new GuardRefusal(verdict.refuse);
    }
    rcState.blocked = false;
    rcState.folderChecked = true;
    if (verdict.fullRewrite) {
      rcState.syncing = true;
      markAllStores();
      saveDirtyMap();
      await writeManifest(A, 'syncing');
    }
  }
  const taken = takeDirty();
  saveDirtyMap();
  let list;
  try {
    list = await bucketList(A, taken);
  } catch (err) {
    putBack(taken);
    endInFlight();
    saveDirtyMap();
    throw err;
  }
  let done = 0;
  try {
    while (done < list.length) {
      const group = list.slice(done, done + ZAV_RC_GROUP);
      const items = [];
      for (const b of group) items.push(await itemOf(b));
      await zavRcApplyGroup(A, items, rcState.syncing);
      done += group.length;
      if (list.length > ZAV_RC_GROUP) {
        onProgress(' ' + Math.min(99, Math.round((done * 100) / list.length)) + '%');
        await sleep(GROUP_PAUSE_MS);
      }
    }
  } catch (err) {
    onProgress('');
    markAgain(list.slice(done));
    endInFlight();
    saveDirtyMap();
    throw err;
  }
  onProgress('');
  endInFlight();
  if (rcState.syncing) {
    await writeManifest(A, 'ready');
    rcState.syncing = false;
    rcState.force = false;
  }
  saveDirtyMap();
}
