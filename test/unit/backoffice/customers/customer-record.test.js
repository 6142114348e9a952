import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  applyCreditEdit,
  matchesCustomer,
  newCustomerRecord,
  previewText,
  CustomerFormError,
} from '../../../../app/backoffice/customers/customer-record.js';

const NOW = new Date('2025-06-15T12:00:00.000Z');
const daysAgo = (n) => new Date(NOW.getTime() - n * 86400000).toISOString();
const owing = (age, left) => ({
  id: 3,
  name: 'Shop',
  balance: left,
  creditLedger: [{ date: daysAgo(age), invoiceId: 'ZAV-1', left }],
  creditAdjustments: [],
});
const edit = (v) => ({
  newBalance: '',
  creditLimit: '0',
  discountPct: '0',
  paymentDate: '2025-06-15',
  method: 'Cash',
  note: '',
  user: 'owner',
  now: NOW,
  ...v,
});

describe('the directory credit edit', () => {
  test('a partial payment keeps the 60+ days mark only from day 61', () => {
    const cases = [
      [59, undefined],
      [60, undefined],
      [61, { amount: 1000, count: 1, since: NOW.toISOString() }],
    ];
    for (const [age, sticky] of cases) {
      const { record } = applyCreditEdit(owing(age, 1000), edit({ newBalance: '400' }));
      assert.deepEqual(record.overdueSticky, sticky, `${age} days`);
      assert.equal(record.balance, 400);
      assert.equal(record.creditLedger.length, 1, 'the cycle goes on');
    }
  });

  test('a payment writes balance, adjustment, ledger and mark as one record', () => {
    const c = { ...owing(90, 1000), overdueSticky: { amount: 1000, count: 1, since: 'x' } };
    const { record, change } = applyCreditEdit(
      c,
      edit({ newBalance: '0', note: 'paid up', creditLimit: '5000', discountPct: '2.5' }),
    );
    assert.equal(change, -1000);
    assert.deepEqual(
      [record.balance, record.creditLedger, 'overdueSticky' in record, record.creditLimit, record.discountPct],
      [0, [], false, 5000, 2.5],
    );
    const { date, ...entry } = record.creditAdjustments[0];
    assert.equal(date, NOW.toISOString());
    assert.deepEqual(entry, {
      paymentDate: '2025-06-15',
      oldBalance: 1000,
      newBalance: 0,
      adjustment: -1000,
      note: 'paid up',
      editedBy: 'owner',
      type: 'manual_credit_payment',
      source: 'customer_directory',
      paymentMethod: 'Cash',
    });
    assert.equal(c.balance, 1000, 'the stored record is not touched');
  });

  test('an increase from zero starts a new cycle; no change records nothing', () => {
    const up = applyCreditEdit({ id: 1, balance: 0, creditLedger: [{ left: 5 }] }, edit({ newBalance: '250' })).record;
    assert.deepEqual(
      [up.creditAdjustments[0].type, up.creditAdjustments[0].paymentMethod, up.creditLedger],
      ['manual_adjustment', null, []],
    );
    const same = applyCreditEdit(
      { id: 1, balance: 250, creditAdjustments: [] },
      edit({ newBalance: '250.0004' }),
    ).record;
    assert.deepEqual(same.creditAdjustments, []);
  });

  test('bad input is refused with its message', () => {
    const cases = [
      [{ newBalance: 'abc' }, /New Balance must be a number/],
      [{ newBalance: '' }, /New Balance must be a number/],
      [{ newBalance: '-5' }, /cannot exceed the balance/],
      [{ newBalance: '10', creditLimit: '12x' }, /Credit Limit must be a number/],
      [{ newBalance: '10', creditLimit: '-1' }, /Credit Limit cannot be below 0/],
      [{ newBalance: '10', discountPct: 'ten' }, /Auto Discount % must be a number/],
      [{ newBalance: '10', discountPct: '101' }, /between 0 and 100/],
    ];
    for (const [v, message] of cases) {
      assert.throws(
        () => applyCreditEdit(owing(10, 100), edit(v)),
        (e) => e instanceof CustomerFormError && message.test(e.message),
        JSON.stringify(v),
      );
    }
  });

  test('the preview of a change', () => {
    assert.equal(previewText(500, '500', 'Cash', 'Rs'), 'No change');
    assert.equal(previewText(500, '650', 'Cash', 'Rs'), '⬆ INCREASE by +Rs 150.00');
    assert.equal(
      previewText(500, '300', 'Cash', 'Rs'),
      '⬇ DECREASE by Rs 200.00 (Payment)\nMethod: Cash → adds to Cash Drawer',
    );
    assert.equal(previewText(500, '300', 'Digital', 'Rs'), '⬇ DECREASE by Rs 200.00 (Payment)\nMethod: Digital');
  });
});

describe('new customers and search', () => {
  test('the record of the form; a missing password or bad amount is refused', () => {
    const rec = newCustomerRecord({
      name: ' Ali ',
      type: 'Wholesaler',
      creditLimit: '1000',
      discountPct: '5',
      soPassword: 's3cret',
      taxGroupId: '2',
    });
    assert.deepEqual(
      [
        rec.name,
        rec.type,
        rec.balance,
        rec.totalTrades,
        rec.creditLimit,
        rec.discountPct,
        rec.taxGroupId,
        rec.soPassword,
        rec.creditLedger,
        rec.creditAdjustments,
      ],
      ['Ali', 'Wholesaler', 0, 0, 1000, 5, 2, 's3cret', [], []],
    );
    for (const blank of [undefined, '', '   '])
      assert.equal(
        newCustomerRecord({ name: 'Ali', soPassword: blank }).soPassword,
        '',
        'no password: self orders off',
      );
    assert.throws(
      () => newCustomerRecord({ name: 'Ali', soPassword: 'x', creditLimit: 'lots' }),
      /Credit Limit must be a number/,
    );
  });

  test('"cust-12", "cust12" and "12" find customer 12', () => {
    const c = { id: 12, name: 'Zed', outletName: 'Blue Mart', phone: '0300', area: 'North' };
    for (const q of ['cust-12', 'CUST12', '12', ' blue ', 'north', '030']) assert.equal(matchesCustomer(c, q), true, q);
    for (const q of ['cust-1', '13', 'south']) assert.equal(matchesCustomer(c, q), false, q);
  });
});
