// Adding and deleting accounts from the users screen: unique names, a
// hashed password and a backup password, never the last administrator, and
// notices that carry the user name only.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { on, EVENTS } from '../../../app/lib/events.js';
import { addUser, approveAsAdmin, deleteUserAccount, MSG } from '../../../app/auth/accounts.js';
import { verifyPassword } from '../../../app/auth/passwords.js';
import { FREE_FAILURES } from '../../../app/auth/throttle.js';

const users = () => dbTx('users', 'readonly', (s) => s.getAll());
const heard = [];
const stops = [];

beforeEach(async () => {
  await freshDb();
  await dbTx('users', 'readwrite', (s) => s.add({ username: 'owner', role: 'admin', password: 'x' }));
  state.currentUser = { id: 1, username: 'owner', role: 'admin' };
  heard.length = 0;
  stops.push(on(EVENTS.userAdded, (...a) => heard.push(['added', ...a])));
  stops.push(on(EVENTS.userDeleted, (...a) => heard.push(['deleted', ...a])));
});
afterEach(() => {
  state.currentUser = null;
  stops.splice(0).forEach((stop) => stop());
});

test('a new cashier: trimmed name, hashed password, a backup password, its name when none is given', async () => {
  const out = await addUser({ username: '  sara ', password: 'till-pass', displayName: '', role: 'cashier' });
  const saved = (await users()).find((u) => u.username === 'sara');
  assert.equal(saved.name, 'sara');
  assert.equal(saved.role, 'cashier');
  assert.notEqual(saved.password, 'till-pass');
  assert.equal((await verifyPassword('till-pass', saved.password)).ok, true);
  assert.ok(saved.backupPassword && saved.backupPassword === out.backupPassword);
  assert.ok(!Number.isNaN(Date.parse(saved.created)));
  assert.deepEqual(heard, [['added', 'sara']], 'the notice names the user only');
});

test('refusals: a taken name (blanks aside), missing fields, a short password, a cashier adding', async () => {
  const CASES = [
    [{ username: ' owner ', password: 'long-enough' }, MSG.userExists],
    [{ username: 'x', password: '' }, MSG.fillRequired],
    [{ username: '', password: 'long-enough' }, MSG.fillRequired],
    [{ username: 'x', password: 'abc' }, MSG.shortPassword],
  ];
  for (const [form, error] of CASES) assert.deepEqual(await addUser(form), { error }, JSON.stringify(form));
  assert.equal((await addUser({ username: 'x', password: 'abcd' })).user.username, 'x', 'four characters do');
  state.currentUser = { id: 2, username: 'x', role: 'cashier' };
  assert.deepEqual(await addUser({ username: 'y', password: 'abcd' }), { error: '' });
  assert.deepEqual(
    (await users()).map((u) => u.username),
    ['owner', 'x'],
  );
});

test('the last administrator stays; another user can go', async () => {
  const { user } = await addUser({ username: 'sara', password: 'till-pass', role: 'cashier' });
  assert.deepEqual(await deleteUserAccount(1), { lastAdmin: true });
  assert.equal((await deleteUserAccount(user.id)).deleted.username, 'sara');
  assert.deepEqual(await deleteUserAccount(99), { none: true });
  const { user: second } = await addUser({ username: 'boss2', password: 'admin-pass', role: 'admin' });
  assert.equal((await deleteUserAccount(1)).deleted.username, 'owner', 'with two administrators one can go');
  assert.deepEqual(await deleteUserAccount(second.id), { lastAdmin: true });
  assert.deepEqual(
    heard.filter(([kind]) => kind === 'deleted'),
    [
      ['deleted', 'sara'],
      ['deleted', 'owner'],
    ],
  );
});

test("approval at the till takes an administrator's own password only, and counts failures as sign-ins do", async () => {
  await addUser({ username: 'boss', password: 'boss-pass', role: 'admin' });
  await addUser({ username: 'sara', password: 'till-pass', role: 'cashier' });
  const CASES = [
    [['boss', 'boss-pass'], true],
    [[' boss ', 'boss-pass'], true],
    [['boss', (await users()).find((u) => u.username === 'boss').backupPassword], false],
    [['sara', 'till-pass'], false],
    [['boss', ''], false],
    [['nobody', 'boss-pass'], false],
  ];
  for (const [[name, pass], ok] of CASES) assert.equal((await approveAsAdmin(name, pass)).ok, ok, `${name}/${pass}`);
  for (let i = 0; i < FREE_FAILURES; i++) await approveAsAdmin('boss', 'wrong');
  const refused = await approveAsAdmin('boss', 'boss-pass');
  assert.equal(refused.ok, false, 'too many failures: even the right password waits');
  assert.match(refused.message, /Too many failed sign-ins/);
});
