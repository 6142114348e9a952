import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshStore, seed, readAll } from './helpers.js';
import { state } from '../../../app/store/state.js';
import {
  restoreSession,
  startSession,
  endAllSessions,
  SESSION_KEY,
  SIGNED_OUT_KEY,
  getCurrentUserRole,
  getCurrentUserDisplay,
  getCurrentUserShort,
  isAdminUser,
  zavRequireAdmin,
} from '../../../app/auth/session.js';
import { signInWithPassword } from '../../../app/auth/accounts.js';
import {
  addSession,
  newSessionSecret,
  sessionIsValid,
  SESSION_MAX_AGE_MS,
  MAX_SESSIONS,
} from '../../../app/auth/session-secret.js';

beforeEach(freshStore);

const saveSession = (value) =>
  sessionStorage.setItem(SESSION_KEY, typeof value === 'string' ? value : JSON.stringify(value));

// Signs `user` in as the application does and returns what it saved.
async function signInAs(user) {
  await seed('users', [user]);
  await startSession(user);
  return JSON.parse(sessionStorage.getItem(SESSION_KEY));
}

test('a real session is restored with the role of the stored user', async () => {
  const saved = await signInAs({ id: 2, username: 'till', role: 'cashier', password: 'x' });
  assert.match(saved.secret, /^[0-9a-f]{64}$/);
  const stored = (await readAll('users'))[0];
  assert.equal(stored.sessions.length, 1);
  assert.notEqual(stored.sessions[0].hash, saved.secret, 'only the hash is stored');
  saveSession({ ...saved, role: 'admin' });
  state.currentUser = null;
  const user = await restoreSession();
  assert.deepEqual(user, { id: 2, username: 'till', role: 'cashier' });
  assert.deepEqual(state.currentUser, user);
});

test('a forged, unknown, expired or ended session is dropped', async () => {
  const saved = await signInAs({ id: 2, username: 'till', role: 'cashier', password: 'x' });
  const other = { ...saved, secret: newSessionSecret() };
  const cases = [
    ['no secret', { id: 2, username: 'till', role: 'admin' }],
    ['wrong secret', other],
    ['the stored hash as secret', async () => ({ ...saved, secret: (await readAll('users'))[0].sessions[0].hash })],
    ['unknown id', { ...saved, id: 9 }],
    ['other name', { ...saved, username: 'other' }],
    ['no id', { username: 'till', secret: saved.secret }],
    ['unreadable', '{not json'],
    ['null', 'null'],
  ];
  for (const [label, value] of cases) {
    saveSession(typeof value === 'function' ? await value() : value);
    assert.equal(await restoreSession(), null, label);
    assert.equal(state.currentUser, null, label);
    assert.equal(sessionStorage.getItem(SESSION_KEY), null, label);
  }
  // Ended by sign-out (on the record) or too old.
  saveSession(saved);
  assert.ok(await restoreSession());
  await endAllSessions();
  saveSession(saved);
  assert.equal(await restoreSession(), null, 'signed out');
  assert.equal(localStorage.getItem(SIGNED_OUT_KEY) !== null, true, 'other tabs are told');
});

test('session validity by age, at most a few sessions per user', () => {
  const now = 1_000_000_000_000;
  const list = [
    { hash: 'a', at: now - SESSION_MAX_AGE_MS + 1 },
    { hash: 'b', at: now - SESSION_MAX_AGE_MS },
    { hash: 'c', at: now + 1000 },
    { hash: 'd', at: Number.NaN },
    null,
  ];
  const cases = [
    ['a', true],
    ['b', false],
    ['c', false],
    ['d', false],
    ['x', false],
    [null, false],
  ];
  for (const [hash, valid] of cases) assert.equal(sessionIsValid(list, hash, now), valid, String(hash));
  let many = [];
  for (let i = 0; i < MAX_SESSIONS + 3; i++) many = addSession(many, `h${i}`, now + i);
  assert.equal(many.length, MAX_SESSIONS);
  assert.equal(many[0].hash, 'h3', 'the oldest go first');
  assert.deepEqual(
    addSession(list, 'n', now).map((e) => e.hash),
    ['a', 'n'],
    'dead ones are pruned',
  );
});

test('who is signed in, as records and access checks see it', () => {
  const cases = [
    [null, 'admin', 'System', 'SYS', false],
    [{ id: 1, username: 'boss', role: 'admin' }, 'admin', 'boss', 'BOS', true],
    [{ id: 2, username: 'jo', role: 'cashier' }, 'cashier', 'jo', 'JO', false],
  ];
  for (const [user, role, display, short, admin] of cases) {
    state.currentUser = user;
    assert.equal(getCurrentUserRole(), role);
    assert.equal(getCurrentUserDisplay(), display);
    assert.equal(getCurrentUserShort(), short);
    assert.equal(isAdminUser(), admin);
    assert.equal(zavRequireAdmin(true), admin, 'nobody signed in has no privileged operations');
  }
});

test('without IndexedDB the session and the failure count live in local storage', async () => {
  state.storageMode = 'localstorage';
  try {
    localStorage.setItem('zav_ls_users', JSON.stringify([{ id: 4, username: 'jo', role: 'cashier', password: 'x' }]));
    localStorage.setItem('zav_ls_settings', JSON.stringify({ id: 1, currencySymbol: 'Rs' }));
    await startSession({ id: 4, username: 'jo', role: 'cashier' });
    state.currentUser = null;
    assert.deepEqual(await restoreSession(), { id: 4, username: 'jo', role: 'cashier' });
    saveSession({ id: 4, username: 'jo', role: 'cashier' });
    assert.equal(await restoreSession(), null, 'no secret, no session');

    assert.equal((await signInWithPassword('jo', 'wrong')).ok, false);
    const settings = JSON.parse(localStorage.getItem('zav_ls_settings'));
    assert.deepEqual(
      [settings.currencySymbol, settings.signInFailures[0].name, settings.signInFailures[0].count],
      ['Rs', 'jo', 1],
    );
  } finally {
    state.storageMode = 'indexeddb';
  }
});
