// The payment form's amount against the balance, and the record it makes:
// the same one a lower balance in the credit form makes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { paymentEdit } from '../../../../app/backoffice/customers/receive-payment.js';
import { applyCreditEdit } from '../../../../app/backoffice/customers/customer-record.js';

const C = { id: 5, name: 'Corner Shop', balance: 1000, creditLimit: 5000, discountPct: 2, creditLedger: [] };
const now = new Date('2026-06-01T10:00:00.000Z');

test('an amount above 0 and at most the balance', () => {
  // [amount, new balance or the refusal]
  const CASES = [
    ['400', 600],
    ['1000', 0],
    ['0.01', 999.99],
    ['1000.01', /cannot be more than the balance of 1000\.00/],
    ['0', /more than 0/],
    ['-5', /more than 0/],
    ['', /more than 0/],
    ['abc', /more than 0/],
  ];
  for (const [amount, want] of CASES) {
    const typed = { amount, method: 'Cash', paymentDate: '2026-06-01', note: '', user: 'owner', now };
    if (want instanceof RegExp) assert.throws(() => paymentEdit(C, typed), want, amount);
    else assert.equal(applyCreditEdit(C, paymentEdit(C, typed)).record.balance, want, amount);
  }
});

test('the payment keeps the limit and discount and is recorded as a directory payment', () => {
  const typed = { amount: '400', method: 'Digital', paymentDate: '2026-05-31', note: 'cheque', user: 'owner', now };
  const { record } = applyCreditEdit(C, paymentEdit(C, typed));
  assert.deepEqual([record.creditLimit, record.discountPct], [5000, 2]);
  const [a] = record.creditAdjustments;
  assert.deepEqual(
    [a.type, a.adjustment, a.paymentMethod, a.paymentDate, a.note, a.source],
    ['manual_credit_payment', -400, 'Digital', '2026-05-31', 'cheque', 'customer_directory'],
  );
});
