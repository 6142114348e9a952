import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { localDayKey, localDayBounds, zavDateSpec, zavSpecMatch } from '../../../app/lib/ranges.js';
import { dayInRange } from '../../../app/lib/stats-period.js';
import { backupFileName } from '../../../app/lib/backup-format.js';
import { backupPasswordFileName } from '../../../app/auth/backup-modal.js';
import { invoiceMatcher } from '../../../app/registers/invoice-query.js';
import { cnMatches } from '../../../app/registers/credit-notes/cn-reads.js';
import { inZone } from '../../support/zone.js';

describe('the local day of a stored time', () => {
  // [zone, stored time, its local day]: each zone's midnight, just before and just after.
  const cases = [
    ['UTC', '2027-01-02T23:59:59.999Z', '2027-01-02'],
    ['UTC', '2027-01-03T00:00:00.000Z', '2027-01-03'],
    ['Asia/Karachi', '2027-01-02T18:59:59.999Z', '2027-01-02'],
    ['Asia/Karachi', '2027-01-02T19:00:00.000Z', '2027-01-03'],
    ['Asia/Karachi', '2027-01-02T21:30:00.000Z', '2027-01-03'],
    ['America/Phoenix', '2027-01-03T06:59:59.999Z', '2027-01-02'],
    ['America/Phoenix', '2027-01-03T07:00:00.000Z', '2027-01-03'],
    ['America/Los_Angeles', '2024-03-10T07:59:59.999Z', '2024-03-09'],
    ['America/Los_Angeles', '2024-03-10T08:00:00.000Z', '2024-03-10'],
    ['America/Los_Angeles', '2024-03-11T06:59:59.999Z', '2024-03-10'],
    ['America/Los_Angeles', '2024-03-11T07:00:00.000Z', '2024-03-11'],
    // A chosen payment date is a day already, in every zone.
    ['Asia/Karachi', '2027-01-02', '2027-01-02'],
    ['America/Phoenix', '2027-01-02', '2027-01-02'],
    ['UTC', '', ''],
    ['UTC', 'no time at all', 'no time at'],
  ];
  for (const [zone, time, day] of cases) {
    test(`${time || '(none)'} in ${zone}`, () =>
      inZone(zone, () => {
        assert.equal(localDayKey(time), day);
        if (day) assert.equal(dayInRange(time, day, day), day.length === 10, 'the statistics see the same day');
      }));
  }
});

describe('the bounds of a local day', () => {
  // [zone, day, its midnight, the next midnight]; the clock changes give days of 23 and 25 hours.
  const cases = [
    ['UTC', '2027-01-03', '2027-01-03T00:00:00.000Z', '2027-01-04T00:00:00.000Z'],
    ['Asia/Karachi', '2027-01-03', '2027-01-02T19:00:00.000Z', '2027-01-03T19:00:00.000Z'],
    ['America/Phoenix', '2027-01-03', '2027-01-03T07:00:00.000Z', '2027-01-04T07:00:00.000Z'],
    ['America/Phoenix', '2024-03-10', '2024-03-10T07:00:00.000Z', '2024-03-11T07:00:00.000Z'],
    ['America/Los_Angeles', '2024-03-10', '2024-03-10T08:00:00.000Z', '2024-03-11T07:00:00.000Z'],
    ['America/Los_Angeles', '2024-11-03', '2024-11-03T07:00:00.000Z', '2024-11-04T08:00:00.000Z'],
    ['America/Los_Angeles', '2024-12-31', '2024-12-31T08:00:00.000Z', '2025-01-01T08:00:00.000Z'],
  ];
  for (const [zone, day, lo, hi] of cases) {
    test(`${day} in ${zone}`, () =>
      inZone(zone, () => {
        assert.deepEqual(localDayBounds(day), { lo, hi });
        const spec = zavDateSpec(day, day);
        const at = (iso, ms) => new Date(Date.parse(iso) + ms).toISOString();
        assert.deepEqual(
          [at(lo, -1), lo, at(hi, -1), hi].map((t) => zavSpecMatch(t, spec)),
          [false, true, true, false],
          'the index range holds exactly the day',
        );
        for (const t of [lo, at(hi, -1)]) assert.equal(localDayKey(t), day);
      }));
  }

  test('no bounds for what is not a day', () => {
    for (const bad of ['', '2027-1-3', '03/01/2027', null]) assert.equal(localDayBounds(bad), null, String(bad));
  });
});

describe('what carries a day', () => {
  // 21:30 UTC on the 2nd: still the 2nd in UTC and Phoenix, the 3rd in Karachi.
  const now = new Date('2027-01-02T21:30:00.000Z');
  const cases = [
    ['UTC', '2027-01-02'],
    ['Asia/Karachi', '2027-01-03'],
    ['America/Phoenix', '2027-01-02'],
  ];
  for (const [zone, day] of cases) {
    test(`in ${zone}`, () =>
      inZone(zone, () => {
        assert.equal(backupFileName(now), `ZAV_ENTERPRISES_BACKUP_${day}.json`);
        assert.equal(backupPasswordFileName(now), `ZAV_Backup_Password_${day}.txt`);
        assert.equal(invoiceMatcher('', day, '')({ date: now.toISOString() }), true, 'the one-day search');
        assert.equal(cnMatches({ date: now.toISOString() }, { date: day }), true, 'the credit note filter');
      }));
  }
});
