// Writing several recovery files so that a cut-off leaves nothing half done:
// every new content goes to name + ".new" first, then the commit note lists
// them, then the files are replaced. The note is written only once every
// ".new" copy is complete, so a save cut off before it leaves the old files
// (their copies are swept at the next start), and one cut off after it is
// finished from the copies. Works on a folder access object
// {put, get, del, list, atomic}; no DOM.
import { COMMIT_NOTE, NEW_SUFFIX, MANIFEST, ZAV_RC_CHUNK, isCoreFile, parseManifest } from './rc-layout.js';

const quietly = async (fn) => {
  try {
    await fn();
  } catch {
    /* a leftover copy is swept later */
  }
};

async function inPlace(A, item) {
  if (item.del) await A.del(item.name);
  else await A.put(item.name, item.text);
}

/**
 * Writes a group of items {name, del, text}: in place when `direct` or a
 * single item goes to an atomic folder, otherwise in two steps.
 */
export async function zavRcApplyGroup(A, items, direct) {
  if (direct || (items.length === 1 && A.atomic)) {
    for (const item of items) await inPlace(A, item);
    return;
  }
  for (const item of items) if (!item.del) await A.put(item.name + NEW_SUFFIX, item.text);
  await A.put(COMMIT_NOTE, JSON.stringify({ items: items.map((i) => ({ n: i.name, d: !!i.del })) }));
  for (const item of items) await inPlace(A, item);
  for (const item of items) if (!item.del) await quietly(() => A.del(item.name + NEW_SUFFIX));
  await A.del(COMMIT_NOTE);
}

function noteItems(text) {
  try {
    const items = JSON.parse(text)?.items;
    return Array.isArray(items) ? items.filter((i) => i && typeof i.n === 'string') : [];
  } catch {
    return [];
  }
}

/**
 * Finishes a save that was cut off: a commit note is carried out from the
 * ".new" copies and removed; with `sweep` every ".new" file left goes.
 * Returns whether a note was found.
 */
export async function zavRcRecoverPending(A, sweep) {
  const note = await A.get(COMMIT_NOTE);
  if (note !== null) {
    for (const item of noteItems(note)) {
      if (item.d) {
        await A.del(item.n);
        continue;
      }
      const copy = await A.get(item.n + NEW_SUFFIX);
      if (copy !== null) await A.put(item.n, copy);
      await quietly(() => A.del(item.n + NEW_SUFFIX));
    }
    await A.del(COMMIT_NOTE);
  }
  if (sweep) {
    for (const name of await A.list()) {
      if (name.endsWith(NEW_SUFFIX)) await quietly(() => A.del(name));
    }
  }
  return note !== null;
}

export const GUARD_EMPTY_APP =
  'The app has no data, but the recovery folder does.\nTap "Restore from Recovery Folder" to bring your data back.\nLive Recovery will not overwrite the folder.';
export const GUARD_FOREIGN =
  'This recovery folder holds data from a different database.\nChoose another folder, or tap Save Now to replace its contents with the current data.';

/**
 * The folder guard. `appEmpty`: no core store holds a record; `dbId` this
 * database's identity; `force` the user allowed replacing the folder.
 * Resolves with {refuse: message} or {fullRewrite: boolean}.
 */
export async function zavRcGuardFolder(A, { appEmpty, dbId, force }) {
  const manifest = parseManifest(await A.get(MANIFEST));
  const own = !!manifest && manifest.dbId === dbId;
  if (!force && (appEmpty || !own)) {
    const names = await A.list();
    if (names.some(isCoreFile)) return { refuse: appEmpty ? GUARD_EMPTY_APP : GUARD_FOREIGN };
  }
  return { fullRewrite: !(own && manifest.state === 'ready' && manifest.chunk === ZAV_RC_CHUNK) };
}
