// CSV fields as spreadsheets read them back: quoting, plain numbers, and
// texts that would run as formulas kept as text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { csvField, csvFileName, csvText } from '../../../app/lib/csv.js';

test('fields', () => {
  const CASES = [
    [12.5, '12.5'],
    [-400, '-400'],
    [0, '0'],
    [Number.NaN, ''],
    [null, ''],
    [undefined, ''],
    ['Tea', 'Tea'],
    ['Ali, Sons', '"Ali, Sons"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['=SUM(A1)', "'=SUM(A1)"],
    ['+1', "'+1"],
    ['-5 text', "'-5 text"],
    ['@cmd', "'@cmd"],
    ['=a,b', `"'=a,b"`],
    ['a=b', 'a=b'],
  ];
  for (const [value, want] of CASES) assert.equal(csvField(value), want, String(value));
});

test('the file: byte order mark, CRLF lines, a final line break', () => {
  assert.equal(
    csvText(
      ['A', 'B'],
      [
        [1, 'x'],
        [2, 'y, z'],
      ],
    ),
    '\ufeffA,B\r\n1,x\r\n2,"y, z"\r\n',
  );
  assert.equal(csvFileName('Sales_Report', '2026-05-01', '2026-05-31'), 'Sales_Report_2026-05-01_to_2026-05-31.csv');
  assert.equal(csvFileName('Invoices_cust-5/..', '', ''), 'Invoices_cust-5_.csv', 'nothing of a path survives');
});
