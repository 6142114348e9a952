// The message engine's choices: the style a hybrid message gets, colours and contrast.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { colors, contrast, normalColor, pick } from '../../../app/cloud/msg-engine.js';
import { cloudRow, mergePulled } from '../../../app/cloud/msg-store.js';

test('a hybrid message takes the style of its words, in the rules order', () => {
  const cases = [
    [{ title: 'Eid Mubarak to all' }, 'holographic'],
    [{ title: 'Get 20% on tea' }, 'particles'],
    [{ title: 'Shop closed', details: 'big sale' }, 'particles'],
    [{ title: 'Shop closed Friday' }, 'kinetic'],
    [{ title: 'New biscuits arrived' }, 'cinematic'],
    [{ title: 'Delivery times' }, 'glass'],
    [{ title: 'Hello', style: 'glass' }, 'glass'],
    [{ title: 'Tea offer', style: 'cinematic' }, 'cinematic'],
  ];
  for (const [m, want] of cases) assert.equal(pick(m), want, m.title);
  const plain = { id: 'abc', title: 'Hello' };
  assert.equal(pick(plain), pick({ ...plain }), 'the same key gives the same style');
});

test('custom colours: #RGB expands, invalid ones fall back; contrast by WCAG', () => {
  assert.equal(normalColor('#abc'), '#AABBCC');
  assert.equal(normalColor('#a1b2c3'), '#A1B2C3');
  for (const bad of ['abc', '#abcd', 'red', 'url(x)', '']) assert.equal(normalColor(bad), null, bad);
  assert.deepEqual(colors({ style: 'glass', bg_color: '#000', title_color: 'nope' }), [
    '#000000',
    '#FFFFFF',
    '#DCE8FF',
    '#5BC8FF',
  ]);
  assert.equal(Math.round(contrast('#FFFFFF', '#000000')), 21);
  assert.equal(contrast('#777777', '#777777'), 1);
});

test('cloud rows and pulled rows', () => {
  const row = cloudRow({ id: 'x', title: 'T', audience: 'all', customer_ids: [3], bg_color: '' }, 'T1');
  assert.deepEqual([row.customer_ids, row.bg_color, row.details, row.is_active], [[], null, '', true]);
  const data = {
    items: [
      { id: 'a', status: 'live', expires_at: '2000-01-01T00:00:00Z' },
      { id: 'b', status: 'live', expires_at: null },
      { id: 'c', status: 'live' },
    ],
    pend: ['c'],
  };
  const out = mergePulled(data, [{ id: 'd', title: 'From cloud' }], Date.parse('2027-01-01'));
  assert.deepEqual(
    out.items.map((m) => [m.id, m.status]),
    [
      ['a', 'expired'],
      ['b', 'draft'],
      ['c', 'live'],
      ['d', 'live'],
    ],
  );
});
