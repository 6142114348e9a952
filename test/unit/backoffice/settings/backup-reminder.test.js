import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  getBackupDaysSince,
  backupInfoText,
  backupAlertState,
} from '../../../../app/backoffice/settings/backup-reminder.js';

test('days since the last backup and when it is overdue', () => {
  const now = Date.parse('2025-05-10T12:00:00.000Z');
  const cases = [
    [null, null, 'Last backup: Never', true],
    ['not a date', null, 'Last backup: Never', true],
    ['2025-05-10T08:00:00.000Z', 0, '(0 day(s) ago)', false],
    ['2025-05-08T12:00:01.000Z', 1, '(1 day(s) ago)', false],
    ['2025-05-08T12:00:00.000Z', 2, '(2 day(s) ago)', false],
    ['2025-05-07T11:00:00.000Z', 3, '(3 day(s) ago) — BACKUP OVERDUE!', true],
  ];
  for (const [iso, days, text, danger] of cases) {
    assert.equal(getBackupDaysSince(iso, now), days, String(iso));
    const info = backupInfoText(iso, now);
    assert.ok(info.text.endsWith(text) || info.text === text, info.text);
    assert.equal(info.danger, danger, String(iso));
  }
  assert.match(
    backupInfoText('2025-05-10T08:00:00.000Z', now).text,
    /^Last backup: \d{2}\/\d{2}\/2025, .+ \(0 day\(s\) ago\)$/,
  );
});

test('the dashboard banner and status', () => {
  const now = Date.parse('2025-05-10T12:00:00.000Z');
  const cases = [
    [null, { banner: 'DATA BACKUP ALERT: Database has NEVER been exported.', status: 'Never', danger: true }],
    ['2025-05-08T12:00:00.000Z', { banner: '', status: '2 day(s) ago', danger: false }],
    [
      '2025-05-01T12:00:00.000Z',
      { banner: 'DATA BACKUP ALERT: Last JSON backup was 9 day(s) ago.', status: '9 day(s) ago', danger: true },
    ],
  ];
  for (const [iso, want] of cases) assert.deepEqual(backupAlertState(iso, now), want, String(iso));
});
