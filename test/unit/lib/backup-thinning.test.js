// Which daily backup files a folder keeps: the newest 14 in full, then the
// last file of each older month, and nothing of another name ever touched.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { zavBkThin } from '../../../app/lib/backup-thinning.js';

const file = (day) => `ZAV_AUTO_BACKUP_${day}.json`;
// Consecutive days ending at `last` (UTC dates, so the table reads the same anywhere).
function days(last, n) {
  const end = new Date(last + 'T00:00:00Z');
  return Array.from({ length: n }, (_, i) => {
    const d = new Date(end);
    d.setUTCDate(end.getUTCDate() - (n - 1 - i));
    return file(d.toISOString().slice(0, 10));
  });
}

const CASES = [
  { name: 'no files', names: [], removed: [] },
  { name: 'exactly 14: all kept', names: days('2026-03-14', 14), removed: [] },
  {
    name: '15 in one month: the oldest is the month last old one, so kept',
    names: days('2026-03-15', 15),
    removed: [],
  },
  {
    name: '16 in one month: of the two old ones the later stays',
    names: days('2026-03-16', 16),
    removed: [file('2026-03-01')],
  },
  {
    name: '40 days over three months: 14 newest, then the last of February and of January',
    names: days('2026-03-10', 40),
    // 14 newest: Feb 25 .. Mar 10; old: Jan 30 .. Feb 24.
    removed: [file('2026-01-30'), ...days('2026-02-23', 23)],
  },
  {
    name: 'a month of one old file keeps it; a year change is its own month',
    names: [file('2025-12-31'), file('2026-01-05'), file('2026-01-06'), ...days('2026-02-14', 14)],
    removed: [file('2026-01-05')],
  },
  {
    name: 'other names are never counted or removed',
    names: [
      'notes.txt',
      'ZAV_AUTO_BACKUP_2026-01-01.json.part',
      'ZAV_ENTERPRISES_BACKUP_2026-01-02.json',
      'zav_auto_backup_2026-01-03.json',
      'ZAV_AUTO_BACKUP_2026-1-04.json',
      file('2026-01-05'),
      file('2026-01-06'),
      ...days('2026-02-14', 14),
    ],
    removed: [file('2026-01-05')],
  },
  { name: 'a name listed twice is one file', names: [file('2026-01-01'), file('2026-01-01')], removed: [] },
];

test('thinning keeps the 14 newest daily files and one per older month', () => {
  for (const c of CASES) {
    const shuffled = [...c.names].reverse();
    assert.deepEqual(zavBkThin(shuffled, 14).sort(), [...c.removed].sort(), c.name);
  }
});
