import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../support/node-compat.js';
import { hashPassword, verifyPassword, isHashedPassword, HASH_SCHEME } from '../../../app/auth/passwords.js';

test('a hashed password verifies only with the right password', async () => {
  const stored = await hashPassword('s3cret pass', 1000);
  assert.ok(stored.startsWith(`${HASH_SCHEME}$1000$`));
  assert.ok(!stored.includes('s3cret'));
  assert.deepEqual(await verifyPassword('s3cret pass', stored), { ok: true, legacy: false });
  for (const wrong of ['s3cret', 's3cret pass ', 'S3CRET PASS', '']) {
    assert.equal((await verifyPassword(wrong, stored)).ok, false, wrong);
  }
});

test('each hash has its own salt', async () => {
  const a = await hashPassword('same', 1000);
  const b = await hashPassword('same', 1000);
  assert.notEqual(a, b);
  assert.equal((await verifyPassword('same', b)).ok, true);
});

test('a clear legacy value is compared as it is and marked for rewriting', async () => {
  assert.equal(isHashedPassword('1234'), false);
  assert.deepEqual(await verifyPassword('1234', '1234'), { ok: true, legacy: true });
  assert.deepEqual(await verifyPassword('12345', '1234'), { ok: false, legacy: true });
});

test('damaged or empty stored values never match', async () => {
  const good = await hashPassword('x', 1000);
  const cases = [
    '',
    null,
    undefined,
    `${HASH_SCHEME}$abc$AAAA$AAAA`,
    `${HASH_SCHEME}$1000$!!$!!`,
    good.split('$').slice(0, 3).join('$'),
  ];
  for (const stored of cases) {
    const r = await verifyPassword('x', stored);
    assert.equal(r.ok, false, String(stored));
  }
  // A hash-shaped value is never taken as a clear password equal to itself.
  assert.equal((await verifyPassword(good, good)).ok, false);
});
