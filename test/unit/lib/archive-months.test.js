import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  zavPeriodLabel,
  zavSumStart,
  zavSumEnd,
  zavArchiveCutoff,
  monthlyByPeriod,
} from '../../../app/lib/archive-months.js';
import { archivedSupplierRows } from '../../../app/backoffice/suppliers/purchases.js';
import { inZone } from '../../support/zone.js';

const MONTHLY = { id: 1, year: 2024, month: 2, period: '2024-02', bySupplier: { Karim: 120, North: 0 } };
const YEARLY = { id: 2, year: 2023, totalSales: 10, bySupplier: { Karim: 50 } };
const ODD = { id: 3, year: 2022, month: 13 };

test('a summary names its period and covers it', () => {
  for (const [summary, label, start, end] of [
    [MONTHLY, 'Feb 2024', '2024-02-01', '2024-02-29'],
    [{ year: 2025, month: 12 }, 'Dec 2025', '2025-12-01', '2025-12-31'],
    [YEARLY, '2023 (yearly)', '2023-01-01', '2023-12-31'],
    [ODD, '2022 (yearly)', '2022-01-01', '2022-12-31'],
  ]) {
    assert.equal(zavPeriodLabel(summary), label);
    assert.deepEqual([zavSumStart(summary), zavSumEnd(summary)], [start, end]);
  }
  // Yearly summaries are never merged into.
  assert.deepEqual([...monthlyByPeriod([MONTHLY, YEARLY, ODD]).keys()], ['2024-02']);
});

test('the cut-off is local midnight of the first of the month', () =>
  inZone('Asia/Karachi', () => {
    assert.equal(zavArchiveCutoff(12, new Date(2026, 2, 15, 12)), '2025-02-28T19:00:00.000Z');
    assert.equal(zavArchiveCutoff(3, new Date(2026, 0, 1, 0, 30)), '2025-09-30T19:00:00.000Z');
  }));

test("a supplier's archived months within the dates, newest first", () => {
  const later = { id: 4, year: 2024, month: 5, bySupplier: { Karim: 30 } };
  for (const [from, to, rows] of [
    [
      '',
      '',
      [
        ['May 2024', 30],
        ['Feb 2024', 120],
        ['2023 (yearly)', 50],
      ],
    ],
    [
      '2024-02-29',
      '2024-05-01',
      [
        ['May 2024', 30],
        ['Feb 2024', 120],
      ],
    ],
    ['2024-03-01', '2024-04-30', []],
  ]) {
    const got = archivedSupplierRows([MONTHLY, YEARLY, later], 'Karim', from, to).map((r) => [r.label, r.cost]);
    assert.deepEqual(got, rows, `${from} to ${to}`);
  }
  assert.deepEqual(archivedSupplierRows([MONTHLY], 'North', '', ''), []);
});
