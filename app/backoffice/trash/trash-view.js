// The Trash Bin screen: a tab per kind, putting entries back, and — once an
// administrator unlocks it — erasing them for good.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { getCurrentUserRole } from '../../store/current-user.js';
import { esc, fmtDateTime, nameText } from '../../lib/text.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { creditNoteNumber, invoiceNumber } from '../../lib/records.js';
import { byId, say } from '../../shell/dom.js';
import { showRedWarning } from '../../shell/confirm.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { TRASH_KINDS, TRASH_TABS, entriesOfKind, eraseEntries, keyTakenText, recoverEntry } from './trash-store.js';

const ADMIN_ONLY = 'Only admin users can unlock trash deletion.';
// Erasing a customer or product takes away what their invoices could restore.
const LINKED = new Set(['customers', 'products']);

let currentKind = 'invoices';
let unlocked = false;

/** Whether permanent deletion is unlocked now. */
export const trashUnlocked = () => unlocked;

const isAdmin = () => getCurrentUserRole() === 'admin';
const readEntries = () => dbTx('trash', 'readonly', (s) => s.getAll());
const money = (v) => esc(state.currencySymbol || '') + round2(safeFloat(v)).toFixed(2);

function details(kind, d) {
  switch (kind) {
    case 'invoices':
      return `Invoice #${esc(invoiceNumber(d.id))} - ${money(d.totalPayable)}`;
    case 'credit-notes':
      return `${esc(creditNoteNumber(d.id))} - -${money(d.totalPayable)}`;
    case 'stock-logs':
      return `${esc(d.type || '')} - ${esc(nameText(d.product))} (${esc(safeFloat(d.qtyChange))} pieces)`;
    case 'customers':
      return `Customer: ${esc(nameText(d.name))} (${esc(d.outletName || '-')})`;
    case 'products':
      return `Product: ${esc(nameText(d.name))}`;
    default:
      return `Supplier: ${esc(nameText(d.name))}`;
  }
}

function rowHtml(kind, e) {
  const id = Number(e.id);
  const erase = unlocked
    ? `<button type="button" class="btn btn-danger" data-trash-act="erase" data-id="${id}">Delete Forever</button>`
    : '<button type="button" class="btn btn-secondary" disabled>Locked</button>';
  return `<tr data-trash-id="${id}"><td>${id}</td><td>${esc(fmtDateTime(e.deletedAt))}</td>
    <td>${details(kind, e.data || {})}<div class="trash-by">By: ${esc(e.deletedBy || 'Unknown')}</div></td>
    <td class="bo-actions"><button type="button" class="btn" data-trash-act="recover" data-id="${id}">Recover</button> ${erase}</td></tr>`;
}

function drawTabs() {
  const box = byId('trash-tabs');
  if (!box) return;
  box.innerHTML = TRASH_TABS.map(
    (kind) =>
      `<button type="button" role="tab" class="trash-tab${kind === currentKind ? ' active' : ''}" data-trash-tab="${kind}"
        aria-selected="${kind === currentKind}">${TRASH_KINDS[kind].label}</button>`,
  ).join('');
}

/** Draws the tool row and the table of the tab's entries. */
export async function renderTrashContent(kind = currentKind) {
  currentKind = TRASH_KINDS[kind] ? kind : 'invoices';
  drawTabs();
  const box = byId('trash-content');
  if (!box) return;
  const entries = entriesOfKind(await readEntries(), currentKind);
  const none = entries.length === 0;
  const tools = `<div class="trash-tools">
    <button type="button" class="btn" data-trash-act="recover-all" ${none ? 'disabled' : ''}>Recover All</button>
    <button type="button" class="btn btn-secondary" data-trash-act="lock">${unlocked ? 'Lock Again' : 'Unlock Deletion'}</button>
    ${unlocked ? `<button type="button" class="btn btn-danger" data-trash-act="empty" ${none ? 'disabled' : ''}>Empty This Tab</button>` : ''}
    <span class="trash-note">${
      unlocked
        ? 'Deletion unlocked - deleted items are removed permanently.'
        : 'Permanent deletion is locked to protect financial records. Click Unlock Deletion to clear the trash.'
    }</span></div>`;
  const table = none
    ? '<p class="bo-empty">No items in trash for this category.</p>'
    : `<div class="bo-table-wrap"><table class="bo-table" id="table-trash"><thead><tr><th>ID</th><th>Deleted At</th>
       <th>Details</th><th>Actions</th></tr></thead><tbody>${entries.map((e) => rowHtml(currentKind, e)).join('')}</tbody></table></div>`;
  box.innerHTML = tools + table;
}

/** Opening the screen: locked, on the invoices tab. */
export function renderTrashBin() {
  unlocked = false;
  return renderTrashContent('invoices');
}

export const switchTrashTab = (kind) => renderTrashContent(kind);

const DONE = {
  invoices: 'Invoice and related records restored successfully!',
  'credit-notes': 'Credit Note restored successfully!',
};

/** Puts one entry back into its store under its own key. */
export async function recoverTrashItem(id, kind = currentKind) {
  if (!isAdmin()) return say('⛔ Access Denied: only administrators can restore from the trash bin.');
  try {
    const out = await recoverEntry(id);
    if (out.none) return;
    await renderTrashContent(kind);
    if (out.taken) return say(keyTakenText(out.kind, out.record, out.holder));
    say(DONE[out.kind] || 'Item recovered successfully!');
  } catch (err) {
    console.error('Recovery failed:', err);
    say('Recovery failed. Check browser console.');
  }
}

/** Puts back every entry of the tab, one after another; taken keys stay in the bin. */
export async function recoverAllTrash(kind = currentKind) {
  if (!isAdmin()) return say('⛔ Access Denied: only administrators can restore from the trash bin.');
  const entries = entriesOfKind(await readEntries(), kind);
  let count = 0;
  const left = [];
  try {
    for (const e of entries) {
      const out = await recoverEntry(e.id);
      if (out.done) count += 1;
      else if (out.taken) left.push(keyTakenText(out.kind, out.record, out.holder));
    }
  } catch (err) {
    console.error('Recover-all failed:', err);
    await renderTrashContent(kind);
    return say('Recover-all failed. Check browser console.');
  }
  await renderTrashContent(kind);
  say(`${count} item(s) recovered successfully!` + (left.length ? '\n' + left.join('\n') : ''));
}

/** Unlocks or locks permanent deletion (administrators only). */
export function toggleTrashLock(kind = currentKind) {
  if (!isAdmin()) return say(ADMIN_ONLY);
  unlocked = !unlocked;
  return renderTrashContent(kind);
}

/** Erases one entry for good, after a warning. */
export async function deleteTrashItemForever(id, kind = currentKind) {
  if (!unlocked || !isAdmin()) return say(ADMIN_ONLY);
  const text =
    '⚠️ DELETE PERMANENTLY\nThis item will be erased forever and can NOT be recovered.' +
    (LINKED.has(kind) ? '\nInvoices that used it will no longer be able to restore it.' : '') +
    '\nContinue?';
  if (!(await showRedWarning(text))) return;
  try {
    await eraseEntries([id]);
    await renderTrashContent(kind);
    say('✅ Item deleted permanently.');
  } catch (err) {
    console.error('Delete failed:', err);
    say('Delete failed. Check browser console.');
  }
}

/** Erases every entry of the tab in one transaction: all or nothing. */
export async function emptyTrashTab(kind = currentKind) {
  if (!unlocked || !isAdmin()) return say(ADMIN_ONLY);
  const ids = entriesOfKind(await readEntries(), kind).map((e) => e.id);
  if (!ids.length) return renderTrashContent(kind);
  const text =
    `⚠️ EMPTY TRASH\n${ids.length.toLocaleString()} item(s) in "${TRASH_KINDS[kind].label}" will be erased forever and can NOT be recovered.` +
    (LINKED.has(kind) ? '\nInvoices that used them will no longer be able to restore them.' : '') +
    '\nContinue?';
  if (!(await showRedWarning(text))) return;
  showLoader('Clearing trash...');
  try {
    await eraseEntries(ids);
    hideLoader();
    say(`✅ ${ids.length} item(s) deleted permanently.`);
  } catch (err) {
    hideLoader();
    console.error('Clearing trash failed:', err);
    say('Clearing trash failed. Nothing was removed. Check browser console.');
  }
  await renderTrashContent(kind);
}
