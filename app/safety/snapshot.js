// The streaming backup writer: every store in list order, read in batches
// of 1,000 and handed to `write` in pieces of about 1 MiB, then `_meta`.
// At most one batch and one piece are held at a time. Accounts are written
// without their sign-in secrets.
import { APP_VERSION } from '../lib/version.js';
import { DB_NAME, DB_VERSION } from '../store/db-schema.js';
import { ZAV_RC_STORES, ZAV_RC_BATCH, backupMeta, backupRecord } from '../lib/backup-format.js';
import { dbHasStore, zavRcCountAll, zavRcReadBatch } from './backup-io.js';

/** Characters an output piece collects before it is written. */
export const ZAV_RC_PIECE = 1048576;
const PAUSE_MS = 10;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** The version the backup names: this program's. */
const appVersion = () => APP_VERSION;

function abortError() {
  const err = new Error('Export cancelled');
  err.name = 'AbortError';
  return err;
}

/**
 * Writes the backup text to `write(piece)` (awaited) and resolves with the
 * counts per store. `onProgress(done, total)` is optional; its errors are
 * ignored. `signal.aborted` turning true stops it with an AbortError.
 * @param {(piece: string) => any} write
 * @param {(done: number, total: number) => void} [onProgress]
 * `batch`, `pieceChars` and `meta(counts)` (the `_meta` object) change the
 * read size, the piece size and the closing member; `tap(piece)` sees each
 * piece once it is written.
 * @param {{signal?: {aborted: boolean}, pauseMs?: number, batch?: number, pieceChars?: number,
 *   tap?: (piece: string) => void, meta?: (counts: Record<string, number>) => object}} [options]
 */
export async function zavRcStreamSnapshot(write, onProgress, options = {}) {
  const pauseMs = options.pauseMs ?? PAUSE_MS;
  const batchSize = options.batch ?? ZAV_RC_BATCH;
  const pieceChars = options.pieceChars ?? ZAV_RC_PIECE;
  let total = 0;
  if (onProgress) total = await zavRcCountAll().catch(() => 0);
  let done = 0;
  let buf = [];
  let size = 0;
  const flush = async () => {
    if (!buf.length) return;
    const piece = buf.join('');
    buf = [];
    size = 0;
    await write(piece);
    options.tap?.(piece);
  };
  const emit = async (text) => {
    buf.push(text);
    size += text.length;
    if (size >= pieceChars) await flush();
  };
  const counts = {};
  let firstStore = true;
  await emit('{');
  for (const store of ZAV_RC_STORES) {
    if (!dbHasStore(store)) continue;
    await emit((firstStore ? '' : ',') + JSON.stringify(store) + ':[');
    firstStore = false;
    let written = 0;
    let after = null;
    for (;;) {
      if (options.signal?.aborted) throw abortError();
      const batch = await zavRcReadBatch(store, after, batchSize);
      if (batch.length) {
        const records = batch.map((r) => backupRecord(store, r));
        // One call for the batch: the array's text is its records' texts joined by ",".
        await emit((written ? ',' : '') + JSON.stringify(records).slice(1, -1));
        written += batch.length;
        after = batch[batch.length - 1].id;
        done += batch.length;
        if (onProgress) {
          try {
            onProgress(done, total || done);
          } catch {
            /* a display failure does not stop the backup */
          }
        }
      }
      if (batch.length < batchSize) break;
      if (pauseMs > 0) await sleep(pauseMs);
    }
    await emit(']');
    counts[store] = written;
  }
  const meta = options.meta
    ? options.meta(counts)
    : backupMeta({ version: appVersion(), db: DB_NAME, dbVersion: DB_VERSION, counts });
  await emit(',"_meta":' + JSON.stringify(meta) + '}');
  await flush();
  return counts;
}
