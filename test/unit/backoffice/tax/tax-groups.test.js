// The tax group rules: the form's checks, what counts as in use, and the
// customer writes an assignment makes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  INVALID_GROUP,
  assignmentChanges,
  customerMatches,
  groupInUse,
  savedGroups,
} from '../../../../app/backoffice/tax/tax-groups.js';

const GROUPS = [
  { id: 1, name: 'Tax Group 2.5%', rate: 2.5 },
  { id: 2, name: 'Tax Group 0.5%', rate: 0.5 },
];

test('the group form: name trimmed, rate rounded, invalid details refused', () => {
  // [case, form, the group list after, or the refusal]
  const CASES = [
    ['a new group', { name: '  GST ', rate: '17' }, [...GROUPS, { id: 1000, name: 'GST', rate: 17 }]],
    ['rate 0 is a group', { name: 'Zero', rate: '0' }, [...GROUPS, { id: 1000, name: 'Zero', rate: 0 }]],
    ['rate rounded to 2 decimals', { name: 'R', rate: '2.345' }, [...GROUPS, { id: 1000, name: 'R', rate: 2.35 }]],
    ['an edit', { id: 2, name: 'Low', rate: '1' }, [GROUPS[0], { id: 2, name: 'Low', rate: 1 }]],
    [
      'an edit of a key given as text',
      { id: '2', name: 'Low', rate: '1' },
      [GROUPS[0], { id: 2, name: 'Low', rate: 1 }],
    ],
    ['just below 0', { name: 'Neg', rate: '-0.01' }, INVALID_GROUP],
    ['an empty name', { name: '   ', rate: '5' }, INVALID_GROUP],
    ['an empty rate', { name: 'X', rate: '' }, INVALID_GROUP],
    ['a rate that is not a number', { name: 'X', rate: 'abc' }, INVALID_GROUP],
  ];
  for (const [name, form, want] of CASES) {
    const out = savedGroups(GROUPS, form, 1000);
    if (typeof want === 'string') assert.deepEqual(out, { error: want }, name);
    else assert.deepEqual(out, { groups: want }, name);
  }
});

test('a group is in use by a customer or as the walk-in group only', () => {
  const customers = [
    { id: 1, taxGroupId: 1 },
    { id: 2, taxGroupId: null },
  ];
  assert.equal(groupInUse(1, customers, { walkInTaxGroupId: null }), true);
  assert.equal(groupInUse(2, customers, { walkInTaxGroupId: 2 }), true, 'the walk-in choice alone');
  assert.equal(groupInUse('2', customers, { walkInTaxGroupId: 2 }), true);
  assert.equal(groupInUse(2, customers, { walkInTaxGroupId: null }), false);
  assert.equal(groupInUse(3, [{ id: 9 }], {}), false, 'no group is not group 3');
});

test('assignments: ticked customers join, unticked members leave, a member of another group moves', () => {
  const customers = [
    { id: 1, name: 'A', taxGroupId: 1 },
    { id: 2, name: 'B', taxGroupId: 2 },
    { id: 3, name: 'C', taxGroupId: null },
    { id: 4, name: 'D', taxGroupId: 1 },
  ];
  assert.deepEqual(assignmentChanges(1, customers, [1, 2, 3]), [
    { id: 2, name: 'B', taxGroupId: 1 },
    { id: 3, name: 'C', taxGroupId: 1 },
    { id: 4, name: 'D', taxGroupId: null },
  ]);
  assert.deepEqual(assignmentChanges(1, customers, [1, 4]), [], 'nothing changes');
});

test('the assign search looks at name, outlet and the customer number', () => {
  const c = { id: 17, name: 'Corner Shop', outletName: 'Main Bazaar' };
  for (const [query, want] of [
    ['', true],
    ['corner', true],
    ['BAZAAR', true],
    ['cust-17', true],
    ['cust-18', false],
    ['tea', false],
  ]) {
    assert.equal(customerMatches(c, query), want, query);
  }
});
