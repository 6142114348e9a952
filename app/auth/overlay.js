// The sign-in overlay and its three panels, and the signed-in user in the
// header.

import { state } from '../store/state.js';
import { emit, EVENTS } from '../lib/events.js';
import { byId } from '../shell/dom.js';
import { restoreSession, watchSession, getCurrentUserName } from './session.js';
import { getAllUsers } from './accounts.js';
import { rememberAccounts } from './known-accounts.js';

const OVERLAY_ID = 'login-overlay';
const PANELS = ['auth-panel-login', 'auth-panel-create', 'auth-panel-forgot'];
const FIRST_FIELD = {
  'auth-panel-login': 'login-username',
  'auth-panel-create': 'create-username',
  'auth-panel-forgot': 'forgot-username',
};

export function showOverlay() {
  const el = byId(OVERLAY_ID);
  if (el) el.classList.add('open');
  document.body.classList.add('zav-signed-out');
}

export function hideOverlay() {
  const el = byId(OVERLAY_ID);
  if (el) el.classList.remove('open');
  document.body.classList.remove('zav-signed-out');
  emit(EVENTS.dialogClosed);
}

/** Shows the signed-in user's display name and role chip in the header. */
export function showUserInHeader() {
  const user = state.currentUser;
  if (!user) return;
  const name = byId('active-user-name');
  if (name) {
    name.textContent = getCurrentUserName();
    name.title = user.username;
  }
  const role = byId('active-user-role');
  if (role) role.textContent = user.role;
  const chip = byId('user-role-chip');
  if (chip) chip.className = `user-chip ${user.role}`;
}

function showPanel(id) {
  for (const p of PANELS) {
    const el = byId(p);
    if (el) el.hidden = p !== id;
  }
  setTimeout(() => {
    const panel = byId(id);
    // Someone already typing in this panel keeps their place.
    if (panel && panel.contains(document.activeElement)) return;
    const field = byId(FIRST_FIELD[id]);
    if (field) field.focus();
  }, 100);
}

/** The sign-in panel, with its fields cleared. */
export function showLoginPanel() {
  for (const id of ['login-username', 'login-password']) {
    const f = byId(id);
    if (f) f.value = '';
  }
  showPanel('auth-panel-login');
}

/** The first-run panel: "Welcome! Create Your Account". */
export function showCreateAccountPanel() {
  showPanel('auth-panel-create');
}

/** The forgotten-password panel. */
export function showForgotPasswordPanel() {
  showPanel('auth-panel-forgot');
}

/** Shows or hides the typed sign-in password. */
export function togglePassVis() {
  const field = byId('login-password');
  const icon = byId('login-pass-eye');
  if (!field) return;
  const show = field.type === 'password';
  field.type = show ? 'text' : 'password';
  if (icon) {
    icon.classList.toggle('fa-eye', !show);
    icon.classList.toggle('fa-eye-slash', show);
  }
}

/**
 * Restores the window's session when its user still exists (start-up);
 * a signed-in user skips the overlay.
 */
export async function initAuth() {
  const user = await restoreSession();
  // Signed out in another tab, or the password changed: back to sign-in.
  watchSession(() => globalThis.location.reload());
  if (user) {
    hideOverlay();
    showUserInHeader();
  }
  return user;
}

/**
 * Continues a restored session, or shows the overlay with the right panel.
 * `alreadyShown`: the sign-in card went up before the database opened, and
 * what was typed into it stays.
 */
export async function showLoginScreen({ alreadyShown = false } = {}) {
  if (state.currentUser) {
    rememberAccounts(true);
    hideOverlay();
    emit(EVENTS.signedIn);
    return;
  }
  const users = await getAllUsers();
  rememberAccounts(users.length > 0);
  if (users.length === 0) showCreateAccountPanel();
  else if (!alreadyShown) showLoginPanel();
  showOverlay();
}
