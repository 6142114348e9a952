// Payments on the account settle a customer's oldest credit invoices first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { accountCover, settledOnAccount } from '../../../app/lib/account-cover.js';

const inv = (id, day, creditAdded, over = {}) => ({
  id,
  date: `2026-01-${day}T10:00:00.000Z`,
  paymentMethod: 'Credit',
  creditAdded,
  ...over,
});
const INVOICES = [
  inv(1, '05', 300),
  inv(2, '10', 200),
  inv(3, '20', 500),
  inv(4, '25', 0),
  inv(5, '15', 90, { isReversed: true }),
];

test('the balance stays on the newest invoices; the oldest are settled on account', () => {
  const CASES = [
    // balance, owed on invoices 1, 2, 3, which show as settled on account
    [1000, [300, 200, 500], []],
    [1200, [300, 200, 500], []],
    [700, [0, 200, 500], [1]],
    [600, [0, 100, 500], [1]],
    [500, [0, 0, 500], [1, 2]],
    [499.99, [0, 0, 499.99], [1, 2]],
    [0, [0, 0, 0], [1, 2, 3]],
  ];
  for (const [balance, owed, settled] of CASES) {
    const cover = accountCover(INVOICES, balance);
    assert.deepEqual(
      [1, 2, 3].map((id) => cover.get(id).owed),
      owed,
      `balance ${balance}`,
    );
    assert.deepEqual(
      [1, 2, 3].filter((id) => settledOnAccount(cover.get(id))),
      settled,
      `balance ${balance}`,
    );
    assert.deepEqual([cover.has(4), cover.has(5)], [false, false], 'paid and reversed invoices are not covered');
  }
});
