// Who is signed in. The sign-in lasts for the life of the window: the user
// is kept in session storage under "zav_session" with a random secret whose
// hash the user record keeps. A saved session is only trusted when that
// record still holds the secret's hash, and the role always comes from the
// stored record.

import { state } from '../store/state.js';
import { dbTx, zavCommit, zavIdbReq } from '../store/db.js';
import { fallbackKey } from '../store/db-fallback.js';
import { SYSTEM_USER } from '../lib/records.js';
import { isAdminUser } from '../store/current-user.js';
import { zavAlert } from '../shell/toast.js';
import { addSession, liveSessions, newSessionSecret, sessionIsValid, sessionSecretHash } from './session-secret.js';

export const SESSION_KEY = 'zav_session';
/** Written to local storage at sign-out, so other tabs check their session. */
export const SIGNED_OUT_KEY = 'zav_signed_out';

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
function sessionUserOf(user) {
  return { id: user.id, username: user.username, role: user.role };
}

// The signed-in user's display name, from the record it signed in with.
let displayName = '';

/** The name the header shows: the user's display name, else the user name. */
export function getCurrentUserName() {
  if (!state.currentUser) return SYSTEM_USER;
  return displayName || state.currentUser.username;
}

// Puts `user` in the page and in session storage with its secret.
function rememberSession(user, secret) {
  state.currentUser = sessionUserOf(user);
  displayName = typeof user.name === 'string' && user.name.trim() ? user.name.trim() : '';
  try {
    session().setItem(SESSION_KEY, JSON.stringify({ ...state.currentUser, secret }));
  } catch {
    /* storage off */
  }
  return state.currentUser;
}

/** Forgets the signed-in user in this window. */
function endSession() {
  state.currentUser = null;
  displayName = '';
  try {
    session().removeItem(SESSION_KEY);
  } catch {
    /* storage off */
  }
}

/** True when this window has a saved session to restore. */
export function hasSavedSession() {
  try {
    return Boolean(session().getItem(SESSION_KEY));
  } catch {
    return false;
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

// Reads the user again, lets `change` edit its sessions and saves it.
function updateSessions(id, change) {
  return zavCommit(
    ['users'],
    async (tx) => {
      const store = tx.objectStore('users');
      const user = await zavIdbReq(store.get(id));
      if (!user) return null;
      user.sessions = change(liveSessions(user.sessions, Date.now()));
      await zavIdbReq(store.put(user));
      return user;
    },
    { label: 'session' },
  );
}

/**
 * Signs `user` (a stored record) in for this window: a new secret goes into
 * session storage and its hash onto the user record.
 */
export async function startSession(user) {
  const secret = newSessionSecret();
  const hash = await sessionSecretHash(secret);
  const saved = await updateSessions(user.id, (list) => addSession(list, hash, Date.now()));
  if (!saved) throw new Error('The user record is gone');
  return rememberSession(saved, secret);
}

/**
 * Restores the saved session when its secret is one the user record holds
 * and it is younger than SESSION_MAX_AGE_MS; otherwise the session is
 * dropped. The role comes from the stored record. Resolves with the session
 * user or null.
 */
export async function restoreSession() {
  const saved = readSavedSession();
  if (!saved) return null;
  let user = null;
  let hash = null;
  try {
    if (typeof saved.secret === 'string' && saved.id !== undefined && saved.id !== null) {
      hash = await sessionSecretHash(saved.secret);
      user = await dbTx('users', 'readonly', (s) => s.get(saved.id));
    }
  } catch (err) {
    console.error('Session check failed:', err);
  }
  if (
    !user ||
    typeof saved.username !== 'string' ||
    user.username !== saved.username ||
    !sessionIsValid(user.sessions, hash, Date.now())
  ) {
    endSession();
    return null;
  }
  return rememberSession(user, saved.secret);
}

/** Ends every session of the signed-in user (sign-out), here and in other tabs. */
export async function endAllSessions() {
  const user = state.currentUser;
  endSession();
  if (!user) return;
  try {
    await updateSessions(user.id, () => []);
  } finally {
    // Other tabs hear this and check their own session again.
    try {
      globalThis.localStorage.setItem(SIGNED_OUT_KEY, String(Date.now()));
    } catch {
      /* storage off */
    }
  }
}

// Storage keys whose change in another tab may have ended this session:
// the sign-out notice, and the users list of fallback mode (null: cleared).
const mayEndSession = (key) => key === null || key === SIGNED_OUT_KEY || key === fallbackKey('users');

/**
 * Checks the session again whenever another tab may have ended it (its
 * storage notice, the window coming back into view); `onEnded` runs when
 * it no longer holds.
 */
export function watchSession(onEnded) {
  if (typeof window === 'undefined') return;
  let checking = false;
  const check = async () => {
    if (!state.currentUser || checking) return;
    checking = true;
    try {
      if (!(await restoreSession())) onEnded();
    } finally {
      checking = false;
    }
  };
  window.addEventListener('storage', (e) => {
    if (mayEndSession(e.key)) check();
  });
  window.addEventListener('focus', check);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') check();
  });
}
