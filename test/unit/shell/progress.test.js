import { test } from 'node:test';
import assert from 'node:assert/strict';
import { progressTimeLeft } from '../../../app/shell/progress.js';

test('the progress overlay estimates the time left from its own rate', () => {
  const from = { t: 10000, percent: 4 }; // the first update at 4 % or more
  const cases = [
    // [percent now, rate start, now (ms), text]
    [50, null, 20000, ''], // no update at 4 % yet
    [10, from, 10600, ''], // not more than 0.6 s measured
    [10, from, 12000, '~ 30s remaining'], // 3 %/s, 90 % left
    [30, from, 11000, '~ 3s remaining'], // 26 %/s, 70 % left: 2.69 s rounded up
    [95, from, 11000, '~ a few moments left'], // 91 %/s, 5 % left: under 1.2 s
    [4, from, 15000, ''], // no progress since the start: no rate
    [96, from, 10100, 'Almost there...'],
    [100, null, 0, 'Almost there...'],
  ];
  for (const [percent, rateFrom, now, text] of cases) {
    assert.equal(progressTimeLeft(percent, rateFrom, now), text, `${percent}% at ${now}`);
  }
});
