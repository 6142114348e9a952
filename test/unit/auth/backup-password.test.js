import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../support/node-compat.js';
import {
  generateBackupPassword,
  BACKUP_ALPHABET,
  BACKUP_PASSWORD_PATTERN,
  matchesBackupPassword,
} from '../../../app/auth/backup-password.js';

test('backup passwords have the form ZAV-XXXX-XXXX-XXXX over the 32-character alphabet', () => {
  assert.equal(BACKUP_ALPHABET.length, 32);
  assert.doesNotMatch(BACKUP_ALPHABET, /[IO01]/);
  const seen = new Set();
  for (let i = 0; i < 200; i++) {
    const p = generateBackupPassword();
    assert.match(p, BACKUP_PASSWORD_PATTERN);
    seen.add(p);
  }
  assert.equal(seen.size, 200);
});

test('characters are the alphabet at byte mod 32', () => {
  const real = globalThis.crypto;
  const bytes = [0, 31, 32, 255, 1, 2, 3, 4, 5, 6, 7, 8];
  Object.defineProperty(globalThis, 'crypto', {
    configurable: true,
    value: {
      getRandomValues: (a) => {
        a.set(bytes);
        return a;
      },
    },
  });
  try {
    assert.equal(generateBackupPassword(), 'ZAV-A9A9-BCDE-FGHJ');
  } finally {
    Object.defineProperty(globalThis, 'crypto', { configurable: true, value: real });
  }
});

test('without a cryptographic random source no backup password is issued', () => {
  const real = globalThis.crypto;
  Object.defineProperty(globalThis, 'crypto', { configurable: true, value: undefined });
  try {
    assert.equal(generateBackupPassword(), null);
  } finally {
    Object.defineProperty(globalThis, 'crypto', { configurable: true, value: real });
  }
});

test('typed backup passwords are trimmed and upper-cased before comparing', () => {
  const user = { backupPassword: 'ZAV-ABCD-EFGH-JK23' };
  const cases = [
    ['  zav-abcd-efgh-jk23 ', true],
    ['ZAV-ABCD-EFGH-JK23', true],
    ['ZAV-ABCD-EFGH-JK24', false],
    ['', false],
  ];
  for (const [typed, want] of cases) assert.equal(matchesBackupPassword(user, typed), want, typed);
  assert.equal(matchesBackupPassword({ backupPassword: '' }, ''), false);
  assert.equal(matchesBackupPassword({}, 'ZAV-ABCD-EFGH-JK23'), false);
});
