import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import '../../support/node-compat.js';
import { freshStore, seed, readAll } from './helpers.js';
import { state } from '../../../app/store/state.js';
import { on, EVENTS } from '../../../app/lib/events.js';
import { isHashedPassword, verifyPassword } from '../../../app/auth/passwords.js';
import { BACKUP_PASSWORD_PATTERN } from '../../../app/auth/backup-password.js';
import { startSession, restoreSession, SESSION_KEY } from '../../../app/auth/session.js';
import {
  signInWithPassword,
  createFirstAccount,
  resetForgottenPassword,
  changeUserPassword,
  MSG,
} from '../../../app/auth/accounts.js';

const pushed = [];
on(EVENTS.backupPasswordSet, (...args) => {
  pushed.push(args);
});

beforeEach(async () => {
  await freshStore();
  pushed.length = 0;
});

const userById = async (id) => (await readAll('users')).find((u) => u.id === id);

test('first account: checks in order, then an admin with a hashed password and a backup password', async () => {
  const cases = [
    [{ username: '  ', password: 'abcd', confirm: 'abcd' }, MSG.fillRequired],
    [{ username: 'owner', password: '', confirm: '' }, MSG.fillRequired],
    [{ username: 'owner', password: 'abc', confirm: 'abc' }, MSG.shortPassword],
    [{ username: 'owner', password: 'abcd', confirm: 'abce' }, MSG.mismatch],
  ];
  for (const [fields, message] of cases) assert.equal((await createFirstAccount(fields)).error, message);
  assert.equal((await readAll('users')).length, 0);

  const made = await createFirstAccount({ username: ' owner ', password: 'abcd', confirm: 'abcd' });
  assert.match(made.backupPassword, BACKUP_PASSWORD_PATTERN);
  const [stored] = await readAll('users');
  assert.equal(stored.id, made.user.id);
  assert.equal(stored.username, 'owner');
  assert.equal(stored.name, 'owner');
  assert.equal(stored.role, 'admin');
  assert.equal(stored.backupPassword, made.backupPassword);
  assert.ok(stored.created && stored.createdAt);
  assert.ok(isHashedPassword(stored.password));
  assert.deepEqual(pushed, [['owner']], 'the name only; the password stays in the store');

  const again = await createFirstAccount({ username: 'intruder', password: 'abcd', confirm: 'abcd' });
  assert.deepEqual(again, { error: MSG.accountExists, toLogin: true });
  assert.equal((await readAll('users')).length, 1);
});

test('sign-in: right password, wrong password, unknown user', async () => {
  const { user } = await createFirstAccount({ username: 'owner', password: 'right-pass', confirm: 'right-pass' });
  const ok = await signInWithPassword('  owner ', 'right-pass');
  assert.equal(ok.ok, true);
  assert.equal(ok.user.id, user.id);
  assert.equal(ok.issued, null, 'an ordinary sign-in keeps the backup password');
  for (const [name, pass] of [
    ['owner', 'wrong'],
    ['Owner', 'right-pass'],
    ['nobody', 'right-pass'],
  ]) {
    assert.deepEqual(await signInWithPassword(name, pass), { ok: false, message: MSG.invalidLogin }, `${name}/${pass}`);
  }
});

test('a legacy clear password signs in once as it is and is stored hashed from then on', async () => {
  await seed('users', [
    { id: 7, username: 'old', password: 'plain', role: 'cashier', backupPassword: 'ZAV-AAAA-BBBB-CCCC' },
  ]);
  const r = await signInWithPassword('old', 'plain');
  assert.equal(r.ok, true);
  const stored = await userById(7);
  assert.ok(isHashedPassword(stored.password));
  assert.equal((await verifyPassword('plain', stored.password)).ok, true);
  assert.equal(stored.backupPassword, 'ZAV-AAAA-BBBB-CCCC');
  assert.equal((await signInWithPassword('old', 'plain')).ok, true);
  assert.equal((await signInWithPassword('old', stored.password)).ok, false, 'the hash itself is no password');
});

test('a backup password typed in lower case with blanks signs in once and is replaced', async () => {
  const { backupPassword } = await createFirstAccount({ username: 'owner', password: 'abcd', confirm: 'abcd' });
  pushed.length = 0;
  const r = await signInWithPassword('owner', `  ${backupPassword.toLowerCase()} `);
  assert.equal(r.ok, true);
  assert.equal(r.issued.reason, 'used');
  assert.notEqual(r.issued.backupPassword, backupPassword);
  assert.equal((await readAll('users'))[0].backupPassword, r.issued.backupPassword);
  assert.deepEqual(pushed, [['owner']]);
  assert.deepEqual(await signInWithPassword('owner', backupPassword), { ok: false, message: MSG.invalidLogin });
});

test('a user without a backup password receives one at an ordinary sign-in', async () => {
  await seed('users', [{ id: 3, username: 'cash', password: 'pw12', role: 'cashier' }]);
  const r = await signInWithPassword('cash', 'pw12');
  assert.equal(r.issued.reason, 'new');
  assert.equal((await userById(3)).backupPassword, r.issued.backupPassword);
});

test('a used backup password is withdrawn even when no new one can be made', async () => {
  await seed('users', [
    { id: 4, username: 'u', password: 'pw12', role: 'cashier', backupPassword: 'ZAV-AAAA-BBBB-CCCC' },
  ]);
  const real = globalThis.crypto;
  const noRandom = { subtle: real.subtle };
  Object.defineProperty(globalThis, 'crypto', { configurable: true, value: noRandom });
  try {
    const r = await signInWithPassword('u', 'zav-aaaa-bbbb-cccc');
    assert.equal(r.ok, true);
    assert.equal(r.issued, null);
    assert.equal(r.noBackup, true);
  } finally {
    Object.defineProperty(globalThis, 'crypto', { configurable: true, value: real });
  }
  assert.equal((await userById(4)).backupPassword, '');
  assert.equal((await signInWithPassword('u', 'ZAV-AAAA-BBBB-CCCC')).ok, false);
});

test('forgotten password: checks in order, then a new password and a fresh backup password', async () => {
  await seed('users', [
    { id: 5, username: 'ana', password: 'old1', role: 'cashier', backupPassword: 'ZAV-AAAA-BBBB-CCCC' },
  ]);
  const base = {
    username: 'ana',
    backupPassword: ' zav-aaaa-bbbb-cccc ',
    newPassword: 'new-pass',
    confirm: 'new-pass',
  };
  const cases = [
    [{ backupPassword: '' }, MSG.fillAll],
    [{ newPassword: 'abc', confirm: 'abc' }, MSG.shortNewPassword],
    [{ confirm: 'other' }, MSG.newMismatch],
    [{ username: 'Ana' }, MSG.userNotFound],
    [{ backupPassword: 'ZAV-AAAA-BBBB-CCCD' }, MSG.invalidBackup],
  ];
  for (const [change, message] of cases) {
    assert.equal((await resetForgottenPassword({ ...base, ...change })).error, message, message);
  }
  assert.equal((await userById(5)).password, 'old1', 'nothing is written on a failed check');

  const r = await resetForgottenPassword(base);
  assert.match(r.backupPassword, BACKUP_PASSWORD_PATTERN);
  assert.equal((await signInWithPassword('ana', 'new-pass')).ok, true);
  assert.equal((await signInWithPassword('ana', 'old1')).ok, false);
  assert.equal((await resetForgottenPassword(base)).error, MSG.invalidBackup, 'one use only');
});

test('password change: only for a signed-in admin, checks in order, finds the user by name', async () => {
  await seed('users', [
    { id: 1, username: 'boss', password: 'boss1', role: 'admin' },
    { id: 2, username: 'till', password: 'till1', role: 'cashier' },
  ]);
  const base = { username: 'till', oldPassword: 'till1', newPassword: 'till2', confirm: 'till2' };
  assert.ok((await changeUserPassword(base)).error, 'nobody signed in');
  state.currentUser = { id: 2, username: 'till', role: 'cashier' };
  assert.ok((await changeUserPassword(base)).error, 'a cashier may not');
  assert.equal((await userById(2)).password, 'till1');

  state.currentUser = { id: 1, username: 'boss', role: 'admin' };
  const cases = [
    [{ username: '' }, MSG.selectUser],
    [{ oldPassword: '' }, MSG.enterOld],
    [{ newPassword: '' }, MSG.enterNew],
    [{ newPassword: 'abc', confirm: 'abc' }, MSG.shortChange],
    [{ confirm: 'x' }, MSG.changeMismatch],
    [{ newPassword: 'till1', confirm: 'till1' }, MSG.sameAsOld],
    [{ username: 'nobody' }, MSG.changeNotFound],
    [{ oldPassword: 'wrong' }, MSG.wrongOld],
  ];
  for (const [change, message] of cases) {
    assert.equal((await changeUserPassword({ ...base, ...change })).error, message, message);
  }
  assert.deepEqual(await changeUserPassword(base), { done: true });
  assert.equal((await signInWithPassword('till', 'till2')).ok, true);
  assert.equal((await signInWithPassword('till', 'till1')).ok, false);
});

test("a new password ends the sessions made with the old one; one's own window stays signed in", async () => {
  await seed('users', [
    { id: 1, username: 'boss', password: 'boss1', role: 'admin', backupPassword: 'ZAV-AAAA-BBBB-CCCC' },
    { id: 2, username: 'till', password: 'till1', role: 'cashier' },
  ]);
  const sessionOf = async (user) => {
    await startSession(user);
    return sessionStorage.getItem(SESSION_KEY);
  };
  const holds = async (saved) => {
    sessionStorage.setItem(SESSION_KEY, saved);
    return (await restoreSession()) !== null;
  };
  const till = await sessionOf({ id: 2, username: 'till' });
  const bossElsewhere = await sessionOf({ id: 1, username: 'boss' });
  const bossHere = await sessionOf({ id: 1, username: 'boss' });
  assert.deepEqual(
    await changeUserPassword({ username: 'till', oldPassword: 'till1', newPassword: 'till2', confirm: 'till2' }),
    { done: true },
  );
  assert.deepEqual(
    await changeUserPassword({ username: 'boss', oldPassword: 'boss1', newPassword: 'boss2', confirm: 'boss2' }),
    { done: true },
  );
  const ownNow = sessionStorage.getItem(SESSION_KEY);
  assert.notEqual(ownNow, bossHere, 'this window has a new secret');
  assert.deepEqual([await holds(till), await holds(bossElsewhere), await holds(bossHere)], [false, false, false]);
  assert.equal(await holds(ownNow), true);

  const reset = await sessionOf({ id: 1, username: 'boss' });
  await resetForgottenPassword({
    username: 'boss',
    backupPassword: 'ZAV-AAAA-BBBB-CCCC',
    newPassword: 'boss3',
    confirm: 'boss3',
  });
  assert.equal(await holds(reset), false, 'a reset ends them too');
});
