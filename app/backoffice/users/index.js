// The names this folder puts on window: the operations the pager and
// support at the console call by name.
import { expose } from '../../lib/expose.js';
import { renderUsers, goToUsersPage, openUserModal, deleteUser } from './user-list.js';

expose({ renderUsers, goToUsersPage, openUserModal, deleteUser });

// What the global search opens of the users screen.
export { goToUsersPage, openUserModal };
