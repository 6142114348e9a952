// The recovery folder's layout: which file holds a record, what a chunk file
// and the manifest contain, and how a chunk file is checked when it is read
// back. No DOM: the live recovery writer and the folder restore share it.

export const ZAV_RC_DIR = 'ZAV_Recovery';
export const ZAV_RC_CHUNK = 500;
export const ZAV_RC_GROUP = 40;
export const MANIFEST = '_manifest.json';
export const COMMIT_NOTE = '_commit.json';
export const NEW_SUFFIX = '.new';

/** The stores whose files say a folder holds a shop's data. */
export const CORE_STORES = Object.freeze(['products', 'customers', 'suppliers', 'sales', 'inventory_logs']);

const CHUNK_RE = /^(.+)_(\d{6}|o)\.json$/;

/** A key that has a numbered bucket: a finite number >= 0. */
export const isBucketKey = (key) => typeof key === 'number' && Number.isFinite(key) && key >= 0;

/** The bucket of a key: floor(key / 500) for a number >= 0, "o" for any other key. */
export function bucketOf(key) {
  return isBucketKey(key) ? Math.floor(key / ZAV_RC_CHUNK) : 'o';
}

/** "sales_000003.json" for bucket 3 of sales, "sales_o.json" for "o". */
export function chunkName(store, bucket) {
  return store + '_' + (bucket === 'o' ? 'o' : String(bucket).padStart(6, '0')) + '.json';
}

/** {store, bucket} of a chunk file name, or null when the name is not one. */
export function parseChunkName(name) {
  const m = CHUNK_RE.exec(String(name));
  if (!m) return null;
  return { store: m[1], bucket: m[2] === 'o' ? 'o' : Number(m[2]) };
}

export const isCoreFile = (name) => CORE_STORES.includes(parseChunkName(name)?.store);

/** The key range [lower, upper) of a bucket; "o" has no upper bound and starts at the empty text. */
export function bucketRange(bucket) {
  if (bucket === 'o') return { lower: '', upper: null };
  return { lower: bucket * ZAV_RC_CHUNK, upper: (bucket + 1) * ZAV_RC_CHUNK };
}

/**
 * The buckets a deleted key range touches: every one from the lower to the
 * upper bound's, or null (the whole store) when a bound is not a number >= 0
 * or the range spans 5,000 buckets or more.
 */
export function rangeBuckets(lower, upper, most = 5000) {
  if (!isBucketKey(lower) || !isBucketKey(upper)) return null;
  const from = bucketOf(lower);
  const to = bucketOf(upper);
  if (to - from >= most) return null;
  const out = [];
  for (let b = from; b <= to; b += 1) out.push(b);
  return out;
}

/** The text of a chunk file. */
export function chunkText(store, bucket, records) {
  return JSON.stringify({ s: store, b: String(bucket), n: records.length, r: records });
}

/** The manifest's text; `state` is "syncing" or "ready". */
export function manifestText({ state, dbId, version, now = new Date() }) {
  return JSON.stringify({
    app: 'ZAV',
    v: 1,
    chunk: ZAV_RC_CHUNK,
    state,
    dbId,
    time: now.toISOString(),
    version: typeof version === 'string' ? version : '',
  });
}

/** The parsed manifest, or null when the text is missing or not one. */
export function parseManifest(text) {
  if (!text) return null;
  try {
    const m = JSON.parse(text);
    return m && typeof m === 'object' && !Array.isArray(m) ? m : null;
  } catch {
    return null;
  }
}

/**
 * The records of chunk file `name` read back as `text`; throws with the
 * text the user sees when the file is damaged.
 */
export function readChunk(name, text, damaged = name + ' is damaged.') {
  const parsed = parseChunkName(name);
  let chunk;
  try {
    chunk = JSON.parse(text);
  } catch {
    throw new Error(damaged);
  }
  if (!chunk || chunk.s !== parsed?.store || !Array.isArray(chunk.r) || chunk.r.length !== chunk.n) {
    throw new Error(damaged);
  }
  return chunk.r;
}

/** Chunk file names in restore order: by store name, then bucket, "o" last. */
export function sortChunkNames(names) {
  const rank = (b) => (b === 'o' ? Infinity : b);
  return [...names].sort((x, y) => {
    const a = parseChunkName(x);
    const b = parseChunkName(y);
    if (a.store !== b.store) return a.store < b.store ? -1 : 1;
    return rank(a.bucket) - rank(b.bucket);
  });
}
