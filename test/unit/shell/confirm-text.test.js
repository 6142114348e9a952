import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseConfirmMessage } from '../../../app/shell/confirm-text.js';

const p = (text) => ({ type: 'p', text });

test('confirmation title, kicker and body rules', () => {
  const cases = [
    [
      '⚠️ LOSS TRANSACTION!\n• Sold below cost\nCheck the price.',
      'Loss Transaction',
      'Financial Review',
      [{ type: 'bullets', items: ['Sold below cost'] }, p('Check the price.')],
    ],
    ['⚠️ DELETE USER\nThis cannot be undone.', 'Delete User', 'Irreversible Action', [p('This cannot be undone.')]],
    [
      '⚠️ CREDIT LIMIT EXCEEDED\nCustomer: Shop 12\n- one\n-  two\nLimit (PKR): 500',
      'Credit Limit Exceeded',
      'Credit Control',
      [
        { type: 'row', label: 'Customer', value: 'Shop 12' },
        { type: 'bullets', items: ['one', 'two'] },
        { type: 'row', label: 'Limit (PKR)', value: '500' },
      ],
    ],
    // one line, colon at index 14: text before is title, the rest is body
    ['Remove the item: it will leave the cart', 'Remove the item', 'Attention Required', [p('it will leave the cart')]],
    // one line, first colon after position 41: title and body at once
    [
      'This line is long enough to push its colon: past the limit',
      'This line is long enough to push its colon: past the limit',
      'Attention Required',
      [p('This line is long enough to push its colon: past the limit')],
    ],
    ['🔥🔥 OUT OF STOCK!!', 'Out Of Stock', 'Inventory Control', [p('OUT OF STOCK!!')]],
    ['RESET 2FA CODES FOR T1000\nok', 'Reset 2FA Codes For T1000', 'Attention Required', [p('ok')]],
    ['Exit without saving?\n\n   \n', 'Exit without saving', 'Unsaved Changes', [p('Exit without saving?')]],
    ['⚠️ !!!\nbody', 'Transaction Warning', 'Attention Required', [p('body')]],
    ['', 'Transaction Warning', 'Attention Required', []],
    ['ABC\nx: y', 'ABC', 'Attention Required', [p('x: y')]],
    // the first kicker of the list wins: DELETE comes before CUSTOMER, STOCK before LOSS
    ['⚠️ DELETE CUSTOMER?', 'Delete Customer', 'Irreversible Action', [p('DELETE CUSTOMER?')]],
    [
      'STOCK LOSS\nA label that is far too long to be one: no',
      'Stock Loss',
      'Inventory Control',
      [p('A label that is far too long to be one: no')],
    ],
    // a one-letter label is too short for a label/value row
    ['⚠️ CREDIT NOTE\n• a\nb: 1', 'Credit Note', 'Credit Note', [{ type: 'bullets', items: ['a'] }, p('b: 1')]],
  ];
  for (const [message, title, kicker, blocks] of cases) {
    const got = parseConfirmMessage(message);
    assert.deepEqual([got.title, got.kicker, got.blocks], [title, kicker, blocks], JSON.stringify(message));
  }
});
