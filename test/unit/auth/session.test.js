import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshStore, seed } from './helpers.js';
import { state } from '../../../app/store/state.js';
import {
  restoreSession,
  startSession,
  SESSION_KEY,
  getCurrentUserRole,
  getCurrentUserDisplay,
  getCurrentUserShort,
  isAdminUser,
  zavRequireAdmin,
} from '../../../app/auth/session.js';

beforeEach(freshStore);

const saveSession = (value) =>
  sessionStorage.setItem(SESSION_KEY, typeof value === 'string' ? value : JSON.stringify(value));

test('a saved session is restored with the role of the stored user', async () => {
  await seed('users', [{ id: 2, username: 'till', role: 'cashier', password: 'x' }]);
  saveSession({ id: 2, username: 'till', role: 'admin' });
  const user = await restoreSession();
  assert.deepEqual(user, { id: 2, username: 'till', role: 'cashier' });
  assert.deepEqual(state.currentUser, user);
  assert.deepEqual(JSON.parse(sessionStorage.getItem(SESSION_KEY)), user);
});

test('a session that does not match a stored user is dropped', async () => {
  await seed('users', [{ id: 2, username: 'till', role: 'cashier', password: 'x' }]);
  const cases = [
    { id: 9, username: 'gone', role: 'admin' },
    { id: 2, username: 'other', role: 'admin' },
    { username: 'till', role: 'admin' },
    '{not json',
    'null',
  ];
  for (const saved of cases) {
    saveSession(saved);
    assert.equal(await restoreSession(), null, JSON.stringify(saved));
    assert.equal(state.currentUser, null);
    assert.equal(sessionStorage.getItem(SESSION_KEY), null);
  }
});

test('who is signed in, as records and access checks see it', () => {
  const cases = [
    [null, 'admin', 'System', 'SYS', false],
    [{ id: 1, username: 'boss', role: 'admin' }, 'admin', 'boss', 'BOS', true],
    [{ id: 2, username: 'jo', role: 'cashier' }, 'cashier', 'jo', 'JO', false],
  ];
  for (const [user, role, display, short, admin] of cases) {
    if (user) startSession(user);
    else state.currentUser = null;
    assert.equal(getCurrentUserRole(), role);
    assert.equal(getCurrentUserDisplay(), display);
    assert.equal(getCurrentUserShort(), short);
    assert.equal(isAdminUser(), admin);
    assert.equal(zavRequireAdmin(true), admin, 'nobody signed in has no privileged operations');
  }
});
