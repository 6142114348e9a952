// The users list, "Add User" and delete. Sign-in, roles and backup
// passwords are the accounts module's; this screen only adds and removes.
import { esc } from '../../lib/text.js';
import { byId, say } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { showRedWarning } from '../../shell/confirm.js';
import { playSound } from '../../shell/sound.js';
import { getAllUsers, addUser, deleteUserAccount, MSG } from '../../auth/accounts.js';
import { showBackupPasswordModal } from '../../auth/backup-modal.js';
import { zavRequireAdmin } from '../../auth/session.js';

export const IDS = Object.freeze({ table: 'table-users', pager: 'users-pagination-controls' });
const COLS = 4;
const BACKUP_WINDOW_DELAY_MS = 350;
let page = 1;

/** "MM/DD/YYYY" of a stored time; today when the record has none. */
export function userCreatedText(user, now = new Date()) {
  const d = new Date(user?.created || user?.createdAt || now);
  const when = Number.isNaN(d.getTime()) ? now : d;
  const two = (n) => String(n).padStart(2, '0');
  return `${two(when.getMonth() + 1)}/${two(when.getDate())}/${when.getFullYear()}`;
}

function rowHtml(user, onlyAdmin) {
  const id = Number(user.id);
  const key = user.backupPassword
    ? ' <i class="fa-solid fa-key user-key" title="Backup password issued" aria-label="Backup password issued"></i>'
    : '';
  const action = onlyAdmin
    ? '<span class="user-protected" title="The last administrator cannot be deleted">Protected</span>'
    : `<button type="button" class="icon-btn" data-user-act="delete" data-id="${id}" title="Delete user" aria-label="Delete user ${esc(user.username)}"><i class="fa-solid fa-trash"></i></button>`;
  return `<tr data-user-id="${id}"><td><b>${esc(user.username)}</b>${key}</td><td>${esc(user.role)}</td>
    <td>${userCreatedText(user)}</td><td class="bo-actions">${action}</td></tr>`;
}

/** Reads every user and draws the page. */
export async function renderUsers() {
  const users = (await getAllUsers()).filter(Boolean);
  const admins = users.filter((u) => u.role === 'admin').length;
  page = renderPagedTable({
    table: IDS.table,
    pager: IDS.pager,
    rows: users,
    page,
    rowHtml: (u) => rowHtml(u, u.role === 'admin' && admins <= 1),
    cols: COLS,
    empty: 'No users found',
    onPage: goToUsersPage,
  });
}

export function goToUsersPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderUsers();
}

const value = (id) => byId(id)?.value ?? '';

/** The "Add User" form. */
export function openUserModal() {
  if (!zavRequireAdmin()) return;
  openModal(`<form id="user-form" class="bo-form" autocomplete="off" novalidate><h3>Add User</h3>
  <div class="bo-field"><label for="u-username">Username</label><input id="u-username" type="text" required autocomplete="off"></div>
  <div class="bo-field"><label for="u-password">Password</label><input id="u-password" type="password" required autocomplete="new-password"></div>
  <div class="bo-field"><label for="u-name">Display Name</label><input id="u-name" type="text" placeholder="e.g., John Doe"></div>
  <div class="bo-field"><label for="u-role">Role</label><select id="u-role"><option value="cashier" selected>Cashier</option><option value="admin">Admin</option></select></div>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="u-cancel">Cancel</button>
  <button type="submit" class="btn" id="u-save">Save User</button></div></form>`);
  byId('u-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('user-form', '✅ User saved successfully', async () => {
    const out = await addUser({
      username: value('u-username'),
      password: value('u-password'),
      displayName: value('u-name'),
      role: value('u-role'),
    });
    if (out.error !== undefined) {
      if (out.error) say(out.error);
      return;
    }
    closeModal();
    await renderUsers();
    setTimeout(() => showBackupPasswordModal(out.backupPassword, out.user.name, 'admin'), BACKUP_WINDOW_DELAY_MS);
  });
  byId('u-username')?.focus();
}

/** Deletes one user after a warning; never the last administrator. */
export async function deleteUser(userId) {
  if (!zavRequireAdmin()) return;
  const key = Number(userId);
  const users = await getAllUsers();
  const user = users.find((u) => u && u.id === key);
  if (!user) return;
  const admins = users.filter((u) => u && u.role === 'admin').length;
  if (user.role === 'admin' && admins <= 1) {
    say(MSG.lastAdmin);
    playSound('error');
    return;
  }
  if (!(await showRedWarning('⚠️ DELETE USER\nThis user account will be removed.\nContinue?'))) return;
  const out = await deleteUserAccount(key);
  if (out.lastAdmin) {
    say(MSG.lastAdmin);
    playSound('error');
  }
  await renderUsers();
}
