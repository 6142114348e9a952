// The clean-up's checks: the signed-in account's password asked again, and
// the safety backup confirmed before anything is deleted — read back record
// by record where the page holds the file, and on the host by the size and
// SHA-256 of what landed on disk against what the page wrote.
import { state } from '../../store/state.js';
import { checkOwnPassword } from '../../auth/accounts.js';
import { zavRsScan } from '../../lib/backup-scan.js';

/** True when `username` (trimmed) and `password` are the signed-in account's. */
export async function zavCleanVerifyLogin(username, password) {
  const user = state.currentUser;
  if (!user) return false;
  const name = String(username ?? '').trim();
  if (name !== user.username) return false;
  try {
    return await checkOwnPassword(user.id, name, String(password ?? ''));
  } catch {
    return false;
  }
}

const quoted = (store) => '"' + store + '"';

// Every store of the snapshot but settings must hold as many records as the POS.
function snapshotMismatch(found, snapshot) {
  for (const [store, count] of Object.entries(snapshot.counts)) {
    if (store === 'settings') continue;
    const have = found[store] || 0;
    if (have !== count) return `${quoted(store)} in the backup file has ${have} records but the POS has ${count}.`;
  }
  return '';
}

/**
 * Scans the written backup `file` and fails with the first mismatch: its
 * stores against its own `_meta.counts`, and against `snapshot`.
 */
export async function zavCleanVerifyFile(file, snapshot, onPercent) {
  const found = {};
  let metaText = null;
  await zavRsScan(
    file,
    (store) => {
      found[store] = found[store] || 0;
    },
    (store) => {
      found[store] += 1;
    },
    (text) => {
      metaText = text;
    },
    onPercent ? (p) => onPercent(p) : null,
  );
  let expected = null;
  try {
    expected = JSON.parse(metaText)?.counts;
  } catch {
    expected = null;
  }
  if (!expected || typeof expected !== 'object') throw new Error('The backup file has no record totals to check.');
  for (const [store, want] of Object.entries(expected)) {
    const have = found[store] || 0;
    if (have !== Number(want)) {
      throw new Error(`${quoted(store)} in the backup file has ${have} records but should have ${want}.`);
    }
  }
  const off = snapshotMismatch(found, snapshot);
  if (off) throw new Error(off);
  return found;
}

/**
 * Confirms a file the host wrote: its size and SHA-256 as the host reads
 * them must be what the page sent, and the records the page counted while
 * writing must be the live stores'.
 * @param {{name?: string, counts?: Record<string, number>}} written
 * @param {{bytes: number, sha256: string}} sent
 */
export function zavCleanConfirmHostFile(written, sent, snapshot) {
  const digest = written?.name ? globalThis.ZAVStorage?.exportDigest?.(written.name) : null;
  if (!digest || typeof digest.sha256 !== 'string')
    throw new Error('The app could not read back the saved backup file.');
  if (Number(digest.size) !== sent.bytes || digest.sha256 !== sent.sha256) {
    throw new Error('The saved backup file is not the file that was written (size or checksum differs).');
  }
  const off = snapshotMismatch(written.counts || {}, snapshot);
  if (off) throw new Error(off);
}
