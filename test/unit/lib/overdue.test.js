import { test } from 'node:test';
import assert from 'node:assert/strict';
import { getCustomerOverdueInfo } from '../../../app/lib/overdue.js';

const NOW = Date.parse('2025-06-15T12:00:00.000Z');
const daysAgo = (n) => new Date(NOW - n * 86400000).toISOString();
const entry = (age, left) => ({ date: daysAgo(age), invoiceId: `ZAV-${age}`, left });

test('overdue credit ageing', () => {
  const cases = [
    [
      'recent credit caps what can be overdue',
      { balance: 1000, creditLedger: [entry(90, 400), entry(70, 300), entry(10, 700)] },
      { overdue: 300, count: 1 },
    ],
    [
      'old credit, oldest cleared first by payments',
      { balance: 450, creditLedger: [entry(100, 500), entry(80, 400)] },
      { overdue: 450, count: 2 },
    ],
    [
      'all old credit owed',
      { balance: 1000, creditLedger: [entry(100, 500), entry(80, 400), entry(5, 100)] },
      { overdue: 900, count: 2 },
    ],
    ['exactly 60 days is not yet overdue', { balance: 200, creditLedger: [entry(60, 200)] }, { overdue: 0, count: 0 }],
    ['a balance of 0.009 or less', { balance: 0.009, creditLedger: [entry(100, 500)] }, { overdue: 0, count: 0 }],
    [
      'entries with nothing left are skipped',
      { balance: 100, creditLedger: [entry(100, 0), entry(90, 100)] },
      { overdue: 100, count: 1 },
    ],
    ['no ledger', { balance: 100 }, { overdue: 0, count: 0 }],
    [
      'sticky amount held up to the balance',
      { balance: 500, overdueSticky: { amount: 600, count: 3 }, creditLedger: [entry(5, 500)] },
      { overdue: 500, count: 3 },
    ],
    ['sticky without a count counts 1', { balance: 500, overdueSticky: { amount: 200 } }, { overdue: 200, count: 1 }],
    [
      'sticky count never lowers the computed count',
      { balance: 900, overdueSticky: { amount: 800, count: 1 }, creditLedger: [entry(100, 300), entry(90, 300)] },
      { overdue: 800, count: 2 },
    ],
    [
      'computed overdue above the sticky amount wins',
      { balance: 900, overdueSticky: { amount: 100, count: 5 }, creditLedger: [entry(100, 900)] },
      { overdue: 900, count: 1 },
    ],
    [
      'sticky within 0.009 of the computed amount changes nothing',
      { balance: 900, overdueSticky: { amount: 300.004, count: 5 }, creditLedger: [entry(100, 300), entry(3, 600)] },
      { overdue: 300, count: 1 },
    ],
  ];
  for (const [name, customer, expected] of cases)
    assert.deepEqual(getCustomerOverdueInfo(customer, NOW), expected, name);
});
