// The System Users screen: the accounts list, Add User and delete.
import { renderUsers, openUserModal, deleteUser } from './user-list.js';

function onClick(event) {
  if (event.target.closest?.('#btn-add-user')) {
    openUserModal();
    return true;
  }
  const button = event.target.closest?.('[data-user-act="delete"]');
  if (!button) return false;
  deleteUser(Number(button.dataset.id)).catch((err) => console.error('User delete failed:', err));
  return true;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'users',
  menu: { label: 'Users', icon: 'fa-user-shield' },
  roles: 'admin',
  enter: () => renderUsers(),
  bindings: { click: onClick },
};
