import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backupOwnerLine, backupPasswordFileName, backupPasswordFileText } from '../../../app/auth/backup-modal.js';

test('owner line by reason', () => {
  assert.deepEqual(backupOwnerLine('admin', 'jo'), [
    'Backup password for user: ',
    'jo',
    ' — hand it to them securely.',
  ]);
  assert.deepEqual(backupOwnerLine('used', 'jo'), [
    'A new backup password has been issued for ',
    'jo',
    '. The previous one is now expired.',
  ]);
  assert.deepEqual(backupOwnerLine('new', 'jo'), ['Account: ', 'jo', '']);
});

test('the saved file: the local date in the name, fixed lines joined by line feeds', () => {
  const now = new Date('2025-06-30T23:30:00.000Z');
  assert.equal(backupPasswordFileName(now), 'ZAV_Backup_Password_2025-06-30.txt');
  const lines = backupPasswordFileText('ZAV-ABCD-EFGH-JK23', 'Account: jo', now).split('\n');
  assert.equal(lines.length, 11);
  assert.equal(lines[0], 'ZAV ENTERPRISES - BACKUP PASSWORD');
  assert.equal(lines[1], '='.repeat(37));
  assert.equal(lines[2], 'Account: jo');
  assert.equal(lines[4], 'Backup Password: ZAV-ABCD-EFGH-JK23');
  assert.equal(lines[6], 'IMPORTANT:');
  assert.match(lines[10], /^Generated: \d{2}\/\d{2}\/\d{4}, /);
});
