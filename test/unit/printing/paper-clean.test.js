import { test } from 'node:test';
import assert from 'node:assert/strict';
import { plainSymbols } from '../../../app/printing/paper-clean.js';

test('emoji leave the text for a thermal printer; plain signs and box lines stay', () => {
  const cases = [
    ['📊 Z REPORT — PERIOD SUMMARY', 'Z REPORT — PERIOD SUMMARY'],
    ['💵 Cash (In Physical Drawer)', 'Cash (In Physical Drawer)'],
    ['⚠️ Includes 40.00 overdue', 'Includes 40.00 overdue'],
    ['✅ Paid', 'Paid'],
    ['👨‍👩‍👧 family', 'family'],
    ['├ Incl Tax: 5.00', '├ Incl Tax: 5.00'],
    ['Start → Present', 'Start → Present'],
    ['ZAV® Tea™ ©2026', 'ZAV® Tea™ ©2026'],
    ['Rs 1,250.00', 'Rs 1,250.00'],
  ];
  for (const [text, want] of cases) assert.equal(plainSymbols(text), want, text);
});
