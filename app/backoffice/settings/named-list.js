// Branches and business names are both stores of {id, name}; their
// Settings lists share this drawing and these checks.

import { dbTx } from '../../store/db.js';
import { esc } from '../../lib/text.js';

/** Every record of a {id, name} store, in key order. */
export function readNamed(storeName) {
  return dbTx(storeName, 'readonly', (s) => s.getAll());
}

/** Whether `records` hold `text` as a name already (trimmed, any case). */
export function hasName(records, text) {
  const want = String(text ?? '')
    .trim()
    .toLowerCase();
  return (records || []).some(
    (r) =>
      r &&
      String(r.name ?? '')
        .trim()
        .toLowerCase() === want,
  );
}

/** Adds {name} from the trimmed text; an empty text adds nothing. Resolves with the new key or null. */
export async function addNamed(storeName, text) {
  const name = String(text ?? '').trim();
  if (!name) return null;
  return dbTx(storeName, 'readwrite', (s) => s.add({ name }));
}

/** Deletes one record unless it is the last one left. Resolves with whether it deleted. */
export async function deleteNamed(storeName, id) {
  const all = await readNamed(storeName);
  if (all.length <= 1 || !all.some((r) => r.id === id)) return false;
  await dbTx(storeName, 'readwrite', (s) => s.delete(id));
  return true;
}

/**
 * Draws the list into `container`: one row per record, with a remove
 * button (calling `onRemove(id)`) only while more than
 * one record exists.
 */
export function renderNamedList(container, records, onRemove, emptyText) {
  if (!container) return;
  if (!records.length) {
    container.innerHTML = `<div class="set-list-empty">${esc(emptyText)}</div>`;
    return;
  }
  const removable = records.length > 1;
  container.innerHTML = records
    .map(
      (r) => `<div class="set-list-row">
      <span class="set-list-name">${esc(r.name)}</span>
      ${
        removable
          ? `<button type="button" class="set-list-remove" title="Remove" aria-label="Remove"
        data-remove-id="${Number(r.id)}"><i class="fa-solid fa-xmark"></i></button>`
          : ''
      }
    </div>`,
    )
    .join('');
  // One delegated handler rather than inline ones: the page's script policy
  // admits only handler texts known when the page is built.
  container.onclick = (ev) => {
    const button = ev.target.closest?.('[data-remove-id]');
    if (!button || !container.contains(button)) return;
    onRemove(Number(button.dataset.removeId));
  };
}
