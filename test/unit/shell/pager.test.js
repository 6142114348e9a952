import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pagerButtons } from '../../../app/shell/pager.js';

test('pager buttons: a window of five pages, edges disabled', () => {
  const shape = (page, total) =>
    pagerButtons(page, total)
      .map(([label, target, disabled, current]) => `${label}${current ? '*' : ''}${disabled ? '-' : ''}>${target}`)
      .join(' ');
  assert.equal(shape(1, 10), 'First->1 Prev->0 1*>1 2>2 3>3 Next>2 Last>10');
  assert.equal(shape(5, 10), 'First>1 Prev>4 3>3 4>4 5*>5 6>6 7>7 Next>6 Last>10');
  assert.equal(shape(10, 10), 'First>1 Prev>9 8>8 9>9 10*>10 Next->11 Last->10');
  assert.equal(shape(2, 2), 'First>1 Prev>1 1>1 2*>2 Next->3 Last->2');
});
