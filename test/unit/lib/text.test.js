import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { esc, debounce, fmtDate, fmtDateTime } from '../../../app/lib/text.js';
import {
  safeFloat,
  round2,
  roundQty,
  formatQtyNumber,
  formatCtnPcs,
  formatCustomerId,
} from '../../../app/lib/numbers.js';
import { enableMockTimers } from '../../support/node-compat.js';

test('shared number and text helpers', () => {
  const d = new Date(2024, 2, 7, 14, 5, 9);
  const cases = [
    [safeFloat, ['12.5 kg'], 12.5],
    [safeFloat, ['abc'], 0],
    [safeFloat, [undefined], 0],
    [round2, [1.005], 1.01], // halves upwards as written, not as stored in binary
    [round2, [2.675], 2.68],
    [round2, ['8.345'], 8.35],
    [round2, [0.1 + 0.2], 0.3],
    [round2, ['x'], 0],
    [roundQty, [1.005], 1.01],
    [roundQty, [2.3333], 2.33],
    [formatQtyNumber, [2.5], '2.5'],
    [formatQtyNumber, [3], '3'],
    [formatCtnPcs, [27, 12], '2 CTN + 3 PCS'],
    [formatCtnPcs, [5.5, undefined], '5 CTN + 0.5 PCS'],
    [formatCustomerId, [42], '000042'],
    [esc, [`<b title="x">Tom & 'Jerry'</b>`], '&lt;b title=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;'],
    [esc, [null], ''],
    [esc, [0], '0'],
    [fmtDate, ['2024-03-07'], '03/07/2024'], // no time-zone shift for a plain day
    [fmtDate, [' 2024-12-31 '], '12/31/2024'],
    [fmtDate, [d], '03/07/2024'],
    [fmtDate, [d.toISOString()], '03/07/2024'],
    [fmtDate, ['next Tuesday'], 'next Tuesday'],
    [fmtDate, [''], ''],
    [fmtDateTime, [d], `03/07/2024, ${d.toLocaleTimeString()}`],
    [fmtDateTime, ['soon'], 'soon'],
  ];
  for (const [fn, args, expected] of cases) {
    assert.equal(fn(...args), expected, `${fn.name}(${args.map((a) => JSON.stringify(a)).join(', ')})`);
  }
});

test('debounce runs once, with the last arguments, after the quiet time', () => {
  enableMockTimers(mock.timers, ['setTimeout']);
  try {
    const calls = [];
    const f = debounce((x) => calls.push(x), 80);
    f(1);
    mock.timers.tick(50);
    f(2);
    mock.timers.tick(79);
    assert.deepEqual(calls, []);
    mock.timers.tick(1);
    assert.deepEqual(calls, [2]);
  } finally {
    mock.timers.reset();
  }
});
