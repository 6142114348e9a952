// Writing one daily backup file into the folder and thinning the folder.
import { APP_VERSION } from '../../lib/version.js';
import { zavBkThin, KEEP_DAILY } from '../../lib/backup-thinning.js';
import { zavRcStreamSnapshot } from '../snapshot.js';
import { asFolder } from './folders.js';

// Small reads with a breath between them keep the till responsive while a
// backup runs during trading.
const BATCH = 300;
const PAUSE_MS = 15;
const MIN_FILE_BYTES = 100;

const shortMeta = (counts) => ({ app: 'ZAV', version: APP_VERSION, createdAt: new Date().toISOString(), counts });

/**
 * Writes "ZAV_AUTO_BACKUP_<today>.json" into `dir` (a folder handle or a
 * backup folder) and resolves with the record counts per store. On a
 * failure the stream is aborted, so the day's earlier file stays.
 */
export async function zavBkWriteAll(dir, today) {
  const folder = asFolder(dir);
  const file = await folder.create('ZAV_AUTO_BACKUP_' + today + '.json');
  let counts;
  try {
    // Each batch goes to the file as soon as it is read.
    counts = await zavRcStreamSnapshot((piece) => file.write(piece), null, {
      batch: BATCH,
      pauseMs: PAUSE_MS,
      pieceChars: 1,
      meta: shortMeta,
    });
  } catch (err) {
    await Promise.resolve(file.abort()).catch(() => {});
    throw err;
  }
  const size = await file.close();
  if (size < MIN_FILE_BYTES) throw new Error('Backup file looks empty');
  return counts;
}

/** Deletes the old daily files that thinning does not keep; resolves with their names. */
export async function zavBkPrune(dir, keepDaily = KEEP_DAILY) {
  const folder = asFolder(dir);
  const gone = zavBkThin(await folder.list(), keepDaily);
  for (const name of gone) await folder.remove(name);
  return gone;
}
