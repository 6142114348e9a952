// Who is signed in. The sign-in lasts for the life of the window: the user
// is kept in session storage under "zav_session". A saved session is only
// trusted after the user is found again in the `users` store, and the role
// always comes from that stored record.

import { state } from '../store/state.js';
import { dbTx } from '../store/db.js';
import { isAdminUser } from '../store/current-user.js';
import { zavAlert } from '../shell/toast.js';

export const SESSION_KEY = 'zav_session';

const session = () => globalThis.sessionStorage;

export { getCurrentUserRole, getCurrentUserDisplay, getCurrentUserShort, isAdminUser } from '../store/current-user.js';

/**
 * Guard for privileged operations (users, passwords, settings, restore,
 * clean-up, archive, permanent deletion). Each operation calls it itself,
 * whatever screen it was started from; with nobody signed in it refuses.
 * @returns {boolean} whether the operation may go on
 */
export function zavRequireAdmin(quiet = false) {
  if (isAdminUser()) return true;
  if (!quiet) {
    zavAlert(
      state.currentUser
        ? `⛔ Access Denied: Your role (${state.currentUser.role || 'Unknown'}) cannot do this. An administrator must sign in.`
        : 'Please sign in first.',
    );
  }
  return false;
}

/** The session user made from a stored user record. */
export function sessionUserOf(user) {
  return { id: user.id, username: user.username, role: user.role };
}

/** Signs `user` (a stored record) in for this window. */
export function startSession(user) {
  state.currentUser = sessionUserOf(user);
  try {
    session().setItem(SESSION_KEY, JSON.stringify(state.currentUser));
  } catch {
    /* storage off */
  }
  return state.currentUser;
}

/** Forgets the signed-in user. */
export function endSession() {
  state.currentUser = null;
  try {
    session().removeItem(SESSION_KEY);
  } catch {
    /* storage off */
  }
}

function readSavedSession() {
  let raw = null;
  try {
    raw = session().getItem(SESSION_KEY);
  } catch {
    return null;
  }
  if (!raw) return null;
  try {
    const saved = JSON.parse(raw);
    if (saved && typeof saved === 'object') return saved;
  } catch {
    /* unreadable: dropped below */
  }
  endSession();
  return null;
}

/**
 * Restores the saved session when its user still exists under the same key
 * and name; otherwise the session is dropped. Resolves with the session user
 * or null.
 */
export async function restoreSession() {
  const saved = readSavedSession();
  if (!saved) return null;
  let user = null;
  try {
    if (saved.id !== undefined && saved.id !== null) {
      user = await dbTx('users', 'readonly', (s) => s.get(saved.id));
    }
  } catch (err) {
    console.error('Session check failed:', err);
  }
  if (!user || typeof saved.username !== 'string' || user.username !== saved.username) {
    endSession();
    return null;
  }
  return startSession(user);
}
