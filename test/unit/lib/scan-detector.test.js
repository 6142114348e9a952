import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createScanDetector, SCAN_MAX_GAP_MS } from '../../../app/lib/scan-detector.js';

// Keys typed `gap` ms apart; `field` marks keys that went into a focused text field.
const typed = (text, gap, { enter = true, field = false, start = 1000 } = {}) => {
  const keys = [...text, ...(enter ? ['Enter'] : [])];
  return keys.map((key, i) => ({ key, time: start + i * gap, field }));
};

// Feeds the keys and returns every code the detector reported.
function codes(keys) {
  const detector = createScanDetector();
  const out = [];
  for (const { key, time, field } of keys) {
    const code = detector.key(key, time, field);
    if (code !== null) out.push(code);
  }
  return out;
}

test('scan detection by key timing', async (t) => {
  const cases = [
    ['a scanner burst ending in Enter', typed('4006381333931', 8), ['4006381333931']],
    ['keys at the longest gap still make a scan', typed('1234', SCAN_MAX_GAP_MS), ['1234']],
    ['one millisecond slower is a person', typed('1234', SCAN_MAX_GAP_MS + 1), []],
    ['a person typing', typed('tea', 140), []],
    ['a burst without Enter', typed('4006381333931', 8, { enter: false }), []],
    [
      'a burst whose Enter comes late',
      [...typed('4006381333931', 8, { enter: false }), { key: 'Enter', time: 2000 }],
      [],
    ],
    ['a burst into a focused field is left to the field', typed('4006381333931', 8, { field: true }), []],
    ['too short for a code', typed('12', 8), []],
    [
      'shift for capitals does not break the burst',
      [{ key: 'Shift', time: 1000 }, ...typed('AB-12', 6, { start: 1004 })],
      ['AB-12'],
    ],
    ['a slow key before the burst is dropped', [{ key: 'x', time: 0 }, ...typed('98765', 8)], ['98765']],
    [
      'an arrow key inside the burst breaks it',
      [...typed('123', 8, { enter: false }), { key: 'ArrowDown', time: 1030 }, { key: 'Enter', time: 1035 }],
      [],
    ],
    ['two scans in a row', [...typed('11111', 5), ...typed('22222', 5, { start: 1500 })], ['11111', '22222']],
  ];
  for (const [name, keys, want] of cases) {
    await t.test(name, () => assert.deepEqual(codes(keys), want));
  }
});
