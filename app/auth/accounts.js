// Account operations without any screen: sign-in, the first account, the
// forgotten-password reset and the password change. Each returns what
// happened (and the message to show) so the forms only display it.
// Hashing runs before a write transaction opens (a transaction closes when
// it waits on anything else); inside it the user is read again, so two
// tabs using the same backup password cannot both succeed.

import { dbTx, zavCommit, zavIdbReq } from '../store/db.js';
import { createUser } from '../lib/records.js';
import { emit, EVENTS } from '../lib/events.js';
import { hashPassword, verifyPassword } from './passwords.js';
import { beginAttempt, clearAttempts, retryText, throttledMessage, waitAfterFailure } from './throttle.js';
import { generateBackupPassword, matchesBackupPassword, normalizeBackupInput } from './backup-password.js';
import { state } from '../store/state.js';
import { startSession, zavRequireAdmin } from './session.js';

const MIN_PASSWORD_LENGTH = 4;

export const MSG = Object.freeze({
  invalidLogin: 'Invalid username or password.',
  fillRequired: 'Please fill in all required fields.',
  shortPassword: 'Password must be at least 4 characters long.',
  mismatch: '❌ Passwords do not match. Please try again.',
  accountExists: 'An account already exists. Please sign in.',
  fillAll: 'Please fill in all fields.',
  shortNewPassword: 'New password must be at least 4 characters long.',
  newMismatch: '❌ New passwords do not match.',
  userNotFound: 'Username not found.',
  invalidBackup:
    '❌ Invalid backup password. Backup passwords are one-time only — if yours was already used, it is no longer valid.',
  resetDone: '✅ Password reset successful! You can now sign in with your new password.',
  selectUser: 'Please select a user account.',
  enterOld: 'Please enter the old (current) password.',
  enterNew: 'Please enter a new password.',
  shortChange: 'New password must be at least 4 characters.',
  changeMismatch: '❌ New password and Confirm password do not match!',
  sameAsOld: '⚠️ New password cannot be the same as old password.',
  changeNotFound: 'User not found.',
  wrongOld: '❌ INCORRECT OLD PASSWORD!',
  changed: '✅ Password successfully updated!',
  userExists: 'A user with this username already exists.',
  notApproved: '❌ Not approved: that is not an administrator, or the password is wrong.',
  lastAdmin: '⛔ Cannot delete the last administrator account. The system must always keep at least one admin.',
});

/** Every user record. */
export function getAllUsers() {
  return dbTx('users', 'readonly', (s) => s.getAll());
}

/**
 * The user `username` (exact) signs in as with `password`: the first whose
 * password matches, else the first whose backup password matches.
 * @returns {Promise<null|{user:object, via:'password'|'backup', legacy:boolean}>}
 */
async function authenticate(users, username, password) {
  const name = String(username ?? '').trim();
  const named = (users || []).filter((u) => u && u.username === name);
  for (const user of named) {
    const { ok, legacy } = await verifyPassword(password, user.password);
    if (ok) return { user, via: 'password', legacy };
  }
  const backup = named.find((u) => matchesBackupPassword(u, password));
  return backup ? { user: backup, via: 'backup', legacy: false } : null;
}

// The refusal, with when to try again once further attempts must wait.
async function refusedMessage(text, name) {
  const wait = await waitAfterFailure(name);
  return wait > 0 ? `${text}\n${retryText(wait)}` : text;
}

// Reads the user again inside one transaction, lets `change` check and edit
// it, and saves it. `change` returning false means "no longer valid".
async function updateUser(id, change) {
  return zavCommit(
    ['users'],
    async (tx) => {
      const store = tx.objectStore('users');
      const user = await zavIdbReq(store.get(id));
      if (!user || change(user) === false) return null;
      await zavIdbReq(store.put(user));
      return user;
    },
    { label: 'user' },
  );
}

function queueCloudCopy(user) {
  if (!user.backupPassword) return;
  try {
    // The name only: the password itself never travels on the bus.
    emit(EVENTS.backupPasswordSet, user.username);
  } catch (err) {
    console.error('Backup password copy failed:', err);
  }
}

/**
 * Checks the credentials and records the sign-in: a clear legacy password is
 * rewritten hashed, a used backup password is replaced, and a user without
 * one receives one.
 * @returns {Promise<{ok:false}|{ok:true, user:object, issued:null|{backupPassword:string, reason:string}, noBackup:boolean}>}
 */
export async function signInWithPassword(username, password) {
  const name = String(username ?? '').trim();
  const attempt = await beginAttempt(name);
  if (attempt.refused) return { ok: false, message: throttledMessage(attempt.waitMs) };
  const users = await getAllUsers();
  const match = await authenticate(users, name, password);
  if (!match) return { ok: false, message: await refusedMessage(MSG.invalidLogin, name) };
  const { user, via, legacy } = match;
  const reason = via === 'backup' ? 'used' : user.backupPassword ? null : 'new';
  const fresh = reason ? generateBackupPassword() : null;
  const newHash = legacy ? await hashPassword(password) : null;
  let saved = user;
  if (reason || newHash) {
    saved = await updateUser(user.id, (u) => {
      if (via === 'backup' && !matchesBackupPassword(u, password)) return false;
      if (newHash) {
        if (u.password !== user.password) return false;
        u.password = newHash;
      }
      // A used backup password never stays valid, even when no new one can be made.
      if (reason) u.backupPassword = fresh || '';
      return true;
    });
    if (!saved) return { ok: false, message: MSG.invalidLogin };
    if (fresh) queueCloudCopy(saved);
  }
  await clearAttempts(name);
  return {
    ok: true,
    user: saved,
    issued: fresh ? { backupPassword: fresh, reason } : null,
    noBackup: Boolean(reason && !fresh),
  };
}

/**
 * The first administrator, on a store without users.
 * @returns {Promise<{error:string, sound?:string, toLogin?:boolean}|{user:object, backupPassword:string|null}>}
 */
export async function createFirstAccount({ username, password, confirm, displayName }) {
  const name = String(username ?? '').trim();
  const pass = String(password ?? '');
  if (!name || !pass) return { error: MSG.fillRequired };
  if (pass.length < MIN_PASSWORD_LENGTH) return { error: MSG.shortPassword };
  if (pass !== String(confirm ?? '')) return { error: MSG.mismatch, sound: 'error' };
  if ((await getAllUsers()).length > 0) return { error: MSG.accountExists, toLogin: true };

  const hashed = await hashPassword(pass);
  const backupPassword = generateBackupPassword();
  const now = new Date();
  const record = createUser(
    { username: name, password: hashed, name: displayName, role: 'admin', backupPassword: backupPassword || '' },
    now,
  );
  record.createdAt = record.created;
  const user = await zavCommit(
    ['users'],
    async (tx) => {
      const store = tx.objectStore('users');
      // Checked again in the writing transaction: only an empty store gets a
      // first administrator without anybody signed in.
      if ((await zavIdbReq(store.getAll())).length > 0) return null;
      const id = await zavIdbReq(store.add(record));
      return { ...record, id };
    },
    { label: 'first account' },
  );
  if (!user) return { error: MSG.accountExists, toLogin: true };
  queueCloudCopy(user);
  return { user, backupPassword };
}

/**
 * Sets a new password with the user's backup password, which is then
 * replaced by a fresh one.
 */
export async function resetForgottenPassword({ username, backupPassword, newPassword, confirm }) {
  const name = String(username ?? '').trim();
  const typed = normalizeBackupInput(backupPassword);
  const pass = String(newPassword ?? '');
  if (!name || !typed || !pass) return { error: MSG.fillAll };
  if (pass.length < MIN_PASSWORD_LENGTH) return { error: MSG.shortNewPassword };
  if (pass !== String(confirm ?? '')) return { error: MSG.newMismatch, sound: 'error' };
  // Guessing backup passwords here counts like guessing them at sign-in.
  const attempt = await beginAttempt(name);
  if (attempt.refused) return { error: throttledMessage(attempt.waitMs), sound: 'error' };
  const user = (await getAllUsers()).find((u) => u.username === name);
  if (!user) return { error: await refusedMessage(MSG.userNotFound, name), sound: 'error' };
  if (!matchesBackupPassword(user, typed))
    return { error: await refusedMessage(MSG.invalidBackup, name), sound: 'error' };

  const hashed = await hashPassword(pass);
  const fresh = generateBackupPassword();
  const saved = await updateUser(user.id, (u) => {
    if (!matchesBackupPassword(u, typed)) return false;
    u.password = hashed;
    u.backupPassword = fresh || '';
    u.sessions = []; // a new password ends every sign-in made with the old one
    return true;
  });
  if (!saved) return { error: MSG.invalidBackup, sound: 'error' };
  if (fresh) queueCloudCopy(saved);
  await clearAttempts(name);
  return { user: saved, backupPassword: fresh };
}

/**
 * The Settings password change: an administrator changes the password of
 * an account, knowing its current one.
 * @returns {Promise<{error?:string, sound?:string, clear?:string[], done?:boolean}>}
 */
export async function changeUserPassword({ username, oldPassword, newPassword, confirm }) {
  if (!zavRequireAdmin(true)) return { error: 'Please sign in as an administrator to change passwords.' };
  const name = String(username ?? '');
  const oldPass = String(oldPassword ?? '');
  const pass = String(newPassword ?? '');
  if (!name) return { error: MSG.selectUser };
  if (!oldPass) return { error: MSG.enterOld };
  if (!pass) return { error: MSG.enterNew };
  if (pass.length < MIN_PASSWORD_LENGTH) return { error: MSG.shortChange };
  if (pass !== String(confirm ?? '')) return { error: MSG.changeMismatch, sound: 'error', clear: ['new', 'confirm'] };
  if (pass === oldPass) return { error: MSG.sameAsOld };
  const user = (await getAllUsers()).find((u) => u.username === name);
  if (!user) return { error: MSG.changeNotFound };
  const { ok } = await verifyPassword(oldPass, user.password);
  if (!ok) return { error: MSG.wrongOld, sound: 'error', clear: ['old'] };

  const hashed = await hashPassword(pass);
  const saved = await updateUser(user.id, (u) => {
    if (u.password !== user.password) return false; // changed meanwhile: the old one no longer holds
    u.password = hashed;
    u.sessions = []; // a new password ends every sign-in made with the old one
    return true;
  });
  if (!saved) return { error: MSG.wrongOld, sound: 'error', clear: ['old'] };
  // Changing one's own password keeps this window signed in, with a new secret.
  if (state.currentUser && state.currentUser.id === saved.id) await startSession(saved);
  return { done: true };
}

/**
 * An administrator adds an account, with a fresh backup password. The name
 * is checked again in the writing transaction, so two tabs cannot both add it.
 * @returns {Promise<{error:string}|{user:object, backupPassword:string}>}
 */
export async function addUser({ username, password, displayName, role }) {
  if (!zavRequireAdmin()) return { error: '' };
  const name = String(username ?? '').trim();
  const pass = String(password ?? '');
  if (!name || !pass) return { error: MSG.fillRequired };
  if (pass.length < MIN_PASSWORD_LENGTH) return { error: MSG.shortPassword };
  const hashed = await hashPassword(pass);
  const backupPassword = generateBackupPassword();
  const record = createUser({ username: name, password: hashed, name: displayName, role, backupPassword });
  const user = await zavCommit(
    ['users'],
    async (tx) => {
      const store = tx.objectStore('users');
      const users = await zavIdbReq(store.getAll());
      if (users.some((u) => u && u.username === name)) return null;
      const id = await zavIdbReq(store.add(record));
      return { ...record, id };
    },
    { label: 'user' },
  );
  if (!user) return { error: MSG.userExists };
  emit(EVENTS.userAdded, user.username);
  queueCloudCopy(user);
  return { user, backupPassword };
}

/**
 * An administrator deletes an account; never the last administrator (checked
 * in the deleting transaction). Resolves with {deleted}, {lastAdmin} or {none}.
 */
export async function deleteUserAccount(id) {
  if (!zavRequireAdmin()) return { none: true };
  const key = Number(id);
  const out = await zavCommit(
    ['users'],
    async (tx) => {
      const store = tx.objectStore('users');
      const users = await zavIdbReq(store.getAll());
      const user = users.find((u) => u && u.id === key);
      if (!user) return { none: true };
      const admins = users.filter((u) => u && u.role === 'admin').length;
      if (user.role === 'admin' && admins <= 1) return { lastAdmin: true };
      await zavIdbReq(store.delete(key));
      return { deleted: user };
    },
    { label: 'user delete' },
  );
  if (out.deleted) emit(EVENTS.userDeleted, out.deleted.username);
  return out;
}

/**
 * Whether `password` is the own password of the account with key `id`,
 * whose user name is `username`: the sign-in's password check, without a
 * sign-in. A backup password does not count here: it is spent when used,
 * and only a sign-in replaces it.
 */
export async function checkOwnPassword(id, username, password) {
  const user = await dbTx('users', 'readonly', (s) => s.get(id));
  if (!user || user.username !== username || !password) return false;
  return (await verifyPassword(password, user.password)).ok;
}

/**
 * An administrator's approval typed at the till for one action: their own
 * password (a backup password is for resetting it, not for this), counted
 * against the name as a sign-in is.
 * @returns {Promise<{ok:true, user:object}|{ok:false, message:string}>}
 */
export async function approveAsAdmin(username, password) {
  const name = String(username ?? '').trim();
  if (!name || !password) return { ok: false, message: MSG.fillAll };
  const attempt = await beginAttempt(name);
  if (attempt.refused) return { ok: false, message: throttledMessage(attempt.waitMs) };
  const admins = (await getAllUsers()).filter((u) => u && u.username === name && u.role === 'admin');
  for (const user of admins) {
    if ((await verifyPassword(password, user.password)).ok) {
      await clearAttempts(name);
      return { ok: true, user };
    }
  }
  return { ok: false, message: await refusedMessage(MSG.notApproved, name) };
}
