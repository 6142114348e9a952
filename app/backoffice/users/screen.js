// The System Users screen: the accounts list, Add User and delete.
import { actionHandler, firstOf } from '../../shell/actions.js';
import { renderUsers, openUserModal, deleteUser } from './user-list.js';

function onRowClick(event) {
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
  bindings: {
    click: firstOf(actionHandler('click', '#view-users', { openUserModal: () => openUserModal() }), onRowClick),
  },
};
