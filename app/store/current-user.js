// Readers of the signed-in user kept in the shared state (the sign-in itself
// is in auth/session.js). The shell's view switch reads the role here.
import { state } from './state.js';
import { userShortName, SYSTEM_USER } from '../lib/records.js';

/** The role for view access; "admin" while nobody is signed in. */
export function getCurrentUserRole() {
  return state.currentUser ? state.currentUser.role : 'admin';
}

/** The user name written into records; "System" while nobody is signed in. */
export function getCurrentUserDisplay() {
  return state.currentUser ? state.currentUser.username : SYSTEM_USER;
}

/** First three letters of the user name in upper case; "SYS" for nobody. */
export function getCurrentUserShort() {
  return userShortName(state.currentUser && state.currentUser.username);
}

/** True only for a signed-in administrator. */
export function isAdminUser() {
  return Boolean(state.currentUser && state.currentUser.role === 'admin');
}
