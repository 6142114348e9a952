import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshStore, seed, readAll } from './helpers.js';
import { waitAfter, countAttempt, retryText, MAX_NAMES, beginAttempt } from '../../../app/auth/throttle.js';
import { signInWithPassword, resetForgottenPassword } from '../../../app/auth/accounts.js';
import { hashPassword } from '../../../app/auth/passwords.js';

beforeEach(freshStore);

test('the wait doubles from 1 s after five failures, up to five minutes', () => {
  const cases = [
    [0, 0],
    [4, 0],
    [5, 1000],
    [6, 2000],
    [7, 4000],
    [13, 256000],
    [14, 300000],
    [40, 300000],
    [1e9, 300000],
  ];
  for (const [failures, ms] of cases) assert.equal(waitAfter(failures), ms, `${failures} failures`);
  assert.deepEqual([999, 1000, 1001, 59000, 61000, 300000].map(retryText), [
    'Try again in 1 second.',
    'Try again in 1 second.',
    'Try again in 2 seconds.',
    'Try again in 59 seconds.',
    'Try again in 2 minutes.',
    'Try again in 5 minutes.',
  ]);
});

test('an early attempt is refused without being counted; a flood of names keeps the attacked one', () => {
  let list = [];
  for (let i = 0; i < 5; i++) list = countAttempt(list, 'owner', 1000 + i).entries;
  const early = countAttempt(list, 'owner', 1004 + 999);
  assert.deepEqual([early.refused, early.waitMs, early.entries], [true, 1, list]);
  const late = countAttempt(list, 'owner', 1004 + 1000);
  assert.equal(late.refused, false);
  assert.equal(late.entries[0].count, 6);
  list = late.entries;
  for (let i = 0; i < MAX_NAMES + 50; i++) list = countAttempt(list, `n${i}`, 5000 + i).entries;
  assert.equal(list.length, MAX_NAMES);
  assert.ok(list.some((e) => e.name === 'owner' && e.count === 6));
});

test('sign-in is throttled per typed name across calls; the backup path counts too; success resets', async () => {
  await seed('users', [
    {
      id: 1,
      username: 'owner',
      role: 'admin',
      password: await hashPassword('right-pass', 1),
      backupPassword: 'ZAV-AAAA-BBBB-CCCC',
    },
  ]);
  for (let i = 0; i < 4; i++) assert.equal((await signInWithPassword('owner', 'wrong')).ok, false);
  // The fifth failure comes by the reset form's backup-password check.
  const reset = await resetForgottenPassword({
    username: 'owner',
    backupPassword: 'ZAV-XXXX-XXXX-XXXX',
    newPassword: 'abcd',
    confirm: 'abcd',
  });
  assert.match(reset.error, /Invalid backup password[\s\S]*Try again in 1 second\./);
  const refused = await signInWithPassword('owner', 'right-pass');
  assert.equal(refused.ok, false, 'the right password waits too');
  assert.match(refused.message, /Too many failed sign-ins[\s\S]*Try again in 1 second\./);
  const [settings] = await readAll('settings');
  assert.deepEqual(
    settings.signInFailures.map((e) => [e.name, e.count]),
    [['owner', 5]],
  );

  // Unknown names are counted under the typed name; other names are free.
  for (let i = 0; i < 5; i++) await beginAttempt('ghost');
  assert.equal((await signInWithPassword(' ghost ', 'x')).ok, false);
  assert.match((await signInWithPassword('ghost', 'x')).message, /Too many failed sign-ins/);

  await new Promise((r) => setTimeout(r, 1000));
  assert.equal((await signInWithPassword('owner', 'right-pass')).ok, true);
  const [after] = await readAll('settings');
  assert.deepEqual(
    after.signInFailures.map((e) => e.name),
    ['ghost'],
    'a success resets only its name',
  );
});
