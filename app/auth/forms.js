// The account forms: first account, forgotten password, the Settings
// password change; sign-in and sign-out as the shell's bindings call them.
// The checks and writes are in accounts.js; this file reads the fields and
// shows the outcome.

import { emit, EVENTS } from '../lib/events.js';
import { zavAlert, zavToast } from '../shell/toast.js';
import { byId } from '../shell/dom.js';
import { playSound } from '../shell/sound.js';
import { startSession, endAllSessions } from './session.js';
import { signOutFindings } from './sign-out-checks.js';
import { showRedWarning } from '../shell/confirm.js';
import { NO_BACKUP_PASSWORD_MESSAGE } from './backup-password.js';
import { signInWithPassword, createFirstAccount, resetForgottenPassword, changeUserPassword, MSG } from './accounts.js';
import { hideOverlay, showUserInHeader, showLoginPanel } from './overlay.js';
import { showBackupPasswordModal } from './backup-modal.js';
import { rememberAccounts } from './known-accounts.js';

const val = (id) => (byId(id) ? byId(id).value : '');

function clearFields(...ids) {
  for (const id of ids) if (byId(id)) byId(id).value = '';
}

// Shown a moment after the overlay closes, so it opens over the POS.
function showIssued(user, issued, noBackup, delay) {
  if (issued) {
    setTimeout(() => showBackupPasswordModal(issued.backupPassword, user.name || user.username, issued.reason), delay);
  } else if (noBackup) {
    setTimeout(() => zavAlert(NO_BACKUP_PASSWORD_MESSAGE), delay);
  }
}

async function enterApp(user, soundType) {
  await startSession(user);
  rememberAccounts(true);
  hideOverlay();
  showUserInHeader();
  playSound(soundType);
  emit(EVENTS.signedIn);
}

/** Signs in; resolves true when signed in, false otherwise. */
export async function performLogin(username, password) {
  const r = await signInWithPassword(username, password);
  if (!r.ok) {
    zavToast(r.message || MSG.invalidLogin, 'danger');
    return false;
  }
  await enterApp(r.user, 'login');
  showIssued(r.user, r.issued, r.noBackup, 600);
  return true;
}

// One submit at a time per form; a failure (store or Web Crypto) is told,
// never left in the console alone.
const running = new Set();
async function once(key, fn) {
  if (running.has(key)) return;
  running.add(key);
  try {
    await fn();
  } catch (err) {
    console.error('[ZAV] Account form failed:', err);
    playSound('error');
    zavAlert(`Could not save\n${(err && err.message) || 'Unexpected error. Please try again.'}`);
  } finally {
    running.delete(key);
  }
}

/** First-run form: the first administrator. */
export function zavCreateAccountSubmit(ev) {
  if (ev) ev.preventDefault();
  const thenRestore = ev?.submitter?.dataset?.then === 'restore';
  return once('create', async () => {
    const r = await createFirstAccount({
      username: val('create-username'),
      displayName: val('create-display-name'),
      password: val('create-password'),
      confirm: val('create-confirm-password'),
    });
    if (r.error) {
      if (r.sound) playSound(r.sound);
      zavAlert(r.error);
      if (r.toLogin) showLoginPanel();
      return;
    }
    clearFields('create-username', 'create-display-name', 'create-password', 'create-confirm-password');
    await enterApp(r.user, 'success');
    showIssued(
      r.user,
      r.backupPassword ? { backupPassword: r.backupPassword, reason: 'new' } : null,
      !r.backupPassword,
      600,
    );
    if (thenRestore) emit(EVENTS.restoreRequested);
  });
}

/** Forgotten-password form. */
export function zavForgotPasswordSubmit(ev) {
  if (ev) ev.preventDefault();
  return once('forgot', async () => {
    const r = await resetForgottenPassword({
      username: val('forgot-username'),
      backupPassword: val('forgot-backup-password'),
      newPassword: val('forgot-new-password'),
      confirm: val('forgot-confirm-password'),
    });
    if (r.error) {
      if (r.sound) playSound(r.sound);
      zavAlert(r.error);
      return;
    }
    playSound('success');
    zavAlert(MSG.resetDone);
    clearFields('forgot-username', 'forgot-backup-password', 'forgot-new-password', 'forgot-confirm-password');
    showLoginPanel();
    showIssued(
      r.user,
      r.backupPassword ? { backupPassword: r.backupPassword, reason: 'used' } : null,
      !r.backupPassword,
      500,
    );
  });
}

const CHANGE_FIELDS = { old: 'change-pass-old', new: 'change-pass-new', confirm: 'change-pass-confirm' };

/** Settings password change form. */
export function zavChangePasswordSubmit(ev) {
  if (ev) ev.preventDefault();
  return once('change', async () => {
    const r = await changeUserPassword({
      username: val('change-pass-user').trim(),
      oldPassword: val(CHANGE_FIELDS.old),
      newPassword: val(CHANGE_FIELDS.new),
      confirm: val(CHANGE_FIELDS.confirm),
    });
    if (r.error) {
      if (r.sound) playSound(r.sound);
      zavAlert(r.error);
      clearFields(...(r.clear || []).map((k) => CHANGE_FIELDS[k]));
      return;
    }
    playSound('success');
    zavAlert(MSG.changed);
    clearFields(
      'change-pass-user',
      'change-pass-user-search',
      CHANGE_FIELDS.old,
      CHANGE_FIELDS.new,
      CHANGE_FIELDS.confirm,
    );
  });
}

/**
 * The header's sign-out button: asks first, naming what a check reports
 * (an open cart), and signs out on "Proceed Anyway".
 */
export async function zavConfirmSignOut() {
  const findings = signOutFindings();
  const notes = findings.map((f) => `• ${f.note}`);
  const question = ['⚠️ SIGN OUT', ...notes, 'Are you sure you want to sign out?'].join('\n');
  if (!(await showRedWarning(question))) return false;
  for (const f of findings) {
    try {
      if (typeof f.beforeSignOut === 'function') f.beforeSignOut();
    } catch (err) {
      console.error('Tidying up before sign-out failed:', err);
    }
  }
  await performLogout();
  return true;
}

/** Ends the user's sessions (in every tab) and reloads the page. */
export async function performLogout() {
  try {
    await endAllSessions();
  } catch (err) {
    console.error('Sign-out could not reach the user record:', err);
  }
  globalThis.location.reload();
}
