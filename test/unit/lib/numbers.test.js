import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  safeFloat,
  round2,
  roundQty,
  formatQtyNumber,
  formatCtnPcs,
  formatCustomerId,
  formatMoney,
  hasValidPrice,
  MONEY_LIMIT,
} from '../../../app/lib/numbers.js';
import { moneyHtml, nameText } from '../../../app/lib/text.js';

describe('round2 rounds the written decimal, halves upward', () => {
  const cases = [
    [1.005, 1.01],
    [2.675, 2.68],
    [1.455, 1.46],
    [8.345, 8.35],
    [-1.005, -1],
    [-2.675, -2.67],
    [-1.006, -1.01],
    [0.1 + 0.2, 0.3],
    [1234.5678, 1234.57],
    [12.344999, 12.34],
    [1e-7, 0],
    [-0.001, 0],
    [1e21, 1e21],
    ['12.345', 12.35],
    ['abc', 0],
    [null, 0],
    [undefined, 0],
    [NaN, 0],
    [Infinity, 0],
  ];
  for (const [input, expected] of cases) {
    test(`${String(input)} -> ${expected}`, () => {
      assert.equal(round2(input), expected);
      assert.equal(roundQty(input), expected);
    });
  }
  test('never gives negative zero', () => assert.ok(Object.is(round2(-0.004), 0)));
});

test('safeFloat: text to number, 0 when not a number', () => {
  const cases = [
    ['3.5', 3.5],
    ['  7 ', 7],
    ['12abc', 12],
    ['', 0],
    ['abc', 0],
    [null, 0],
    [{}, 0],
    [-2, -2],
  ];
  for (const [input, expected] of cases) assert.equal(safeFloat(input), expected, String(input));
});

test('formatQtyNumber drops trailing zeros', () => {
  const cases = [
    [2, '2'],
    [1.5, '1.5'],
    [0.25, '0.25'],
    [3.999, '4'],
    [10.1, '10.1'],
    [-0, '0'],
  ];
  for (const [input, expected] of cases) assert.equal(formatQtyNumber(input), expected);
});

test('formatCtnPcs splits pieces into cartons and pieces', () => {
  const cases = [
    [23.996, 12, '2 CTN + 0 PCS'], // rounds to 24.00 first
    [13.5, 12, '1 CTN + 1.5 PCS'],
    [11.9995, 12, '1 CTN + 0 PCS'], // within 0.001 of a full carton
    [11.99, 12, '0 CTN + 11.99 PCS'],
    [-5, 12, '0 CTN + 0 PCS'],
    [7, 0, '7 CTN + 0 PCS'], // a missing carton size counts as 1
    [7, undefined, '7 CTN + 0 PCS'],
    [0.5, 6, '0 CTN + 0.5 PCS'],
  ];
  for (const [pieces, ppc, expected] of cases) assert.equal(formatCtnPcs(pieces, ppc), expected, `${pieces}/${ppc}`);
});

test('formatCustomerId pads to six digits', () => {
  assert.equal(formatCustomerId(7), '000007');
  assert.equal(formatCustomerId(1234567), '1234567');
});

describe('broken amounts and nameless records', () => {
  test('an amount is shown, or the broken mark when it is not a usable number', () => {
    const cases = [
      [12.5, 'Rs', 'Rs 12.50'],
      ['7', '', '7.00'],
      [undefined, 'Rs', 'Rs 0.00'],
      ['', '', '0.00'],
      [NaN, 'Rs', '—'],
      [Infinity, '', '—'],
      [-Infinity, '', '—'],
      [1e308, 'Rs', '—'],
      [-1e308, '', '—'],
      ['abc', '', '—'],
      [MONEY_LIMIT, '', '—'],
      [MONEY_LIMIT - 1, '', '999999999999.00'],
    ];
    for (const [value, symbol, shown] of cases) assert.equal(formatMoney(value, symbol), shown, String(value));
    assert.match(moneyHtml(NaN), /class="zav-bad-amount" title="[^"]+">—</);
    assert.equal(moneyHtml(5, '<b>'), '&lt;b&gt; 5.00', 'a symbol is never markup');
  });

  test('a product sells only with a usable price; a nameless record says so', () => {
    const priced = [
      [0, true],
      [10, true],
      ['4.5', true],
      [undefined, false],
      [null, false],
      ['', false],
      [NaN, false],
      [1e308, false],
      [-1, false],
      ['x', false],
    ];
    for (const [price, ok] of priced) assert.equal(hasValidPrice({ basePricePiece: price }), ok, String(price));
    assert.deepEqual([undefined, null, '', '  ', 'Tea', 0].map(nameText), [
      '(no name)',
      '(no name)',
      '(no name)',
      '(no name)',
      'Tea',
      '0',
    ]);
  });
});
