// Reading the recovery folder back: the chunk files of the stores wanted,
// each read and checked, with counts per store.
import { backupKeyValid } from '../../lib/backup-format.js';
import { MANIFEST, parseChunkName, parseManifest, readChunk, sortChunkNames } from '../../lib/rc-layout.js';
import { zavRcRecoverPending } from '../../lib/rc-commit.js';
import { dbHasStore } from '../backup-io.js';

const yieldToPage = () => new Promise((r) => setTimeout(r, 0));

/** The folder with a cut-off save finished (nothing swept): {manifest, names}. */
export async function openFolder(A, stores) {
  await zavRcRecoverPending(A, false);
  const manifest = parseManifest(A.get(MANIFEST));
  const names = A.list().filter((n) => {
    const p = parseChunkName(n);
    return p && stores.includes(p.store) && dbHasStore(p.store);
  });
  return { manifest, names: sortChunkNames(names) };
}

/** The checked records of one chunk file; throws "Cannot read …" or "… is damaged.". */
export function readChunkFile(A, name, damaged = name + ' is damaged.') {
  const text = A.get(name);
  if (text === null) throw new Error('Cannot read ' + name);
  const records = readChunk(name, text, damaged);
  const store = parseChunkName(name).store;
  if (!records.every((r) => backupKeyValid(store, r))) throw new Error(damaged);
  return records;
}

/**
 * Reads and checks every file of `names`; resolves with store -> records.
 * `onPercent(p)` every 20 files.
 */
export async function countFolder(A, names, onPercent, damagedText) {
  const counts = {};
  for (let i = 0; i < names.length; i += 1) {
    const name = names[i];
    const store = parseChunkName(name).store;
    const records = readChunkFile(A, name, damagedText?.(name));
    counts[store] = (counts[store] || 0) + records.length;
    if ((i + 1) % 20 === 0) {
      onPercent(Math.round(((i + 1) * 100) / names.length));
      await yieldToPage();
    }
  }
  return counts;
}
