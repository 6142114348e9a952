// The stock log screen's view of its entries: filters, order and the purchase summary.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { filterLogs, purchaseSummary, perCartonByName } from '../../../../app/backoffice/inventory/log-view.js';

const at = (day, time = '10:00:00') => new Date(`${day}T${time}`).toISOString(); // local time
const LOGS = [
  { id: 1, date: at('2026-03-01'), type: 'ADJUST_ADD', product: 'Tea', qtyChange: 5, cost: 50, supplier: 'Acme' },
  { id: 2, date: at('2026-03-02'), type: 'CN_RETURN', product: 'Tea', qtyChange: 2, cost: 20, supplier: 'Credit Note' },
  { id: 3, date: at('2026-03-02', '23:30:00'), type: 'ADJUST_SUBTRACT', product: 'Soap', qtyChange: -1, cost: -4 },
  { id: 4, date: at('2026-03-03'), type: 'ADJUST_ADD', product: 'Soap', qtyChange: 10, cost: 40, supplier: 'Bolt' },
  { id: 5, date: at('2026-03-03'), type: 'SALE_OLD', product: 'Soap', qtyChange: -3, cost: 0 },
];
const ids = (list) => list.map((l) => l.id);

describe('filtering the stock log', () => {
  const CASES = [
    ['no filter: shown types only, newest first', {}, [4, 3, 2, 1]],
    ['credit-note returns only', { type: 'CN_RETURN' }, [2]],
    ['one supplier by name', { supplier: 'Acme' }, [1]],
    ['the to-day runs until 23:59:59 local time', { from: '2026-03-02', to: '2026-03-02' }, [3, 2]],
    ['the from-day starts at midnight UTC', { from: '2026-03-03' }, [4]],
  ];
  for (const [name, filter, want] of CASES) test(name, () => assert.deepEqual(ids(filterLogs(LOGS, filter)), want));
});

describe('purchase summary', () => {
  test('5 pieces of a 12-piece product and 10 of a 6-piece product total 1 CTN + 9 PCS', () => {
    const logs = [
      { type: 'ADJUST_ADD', product: 'Tea', qtyChange: 5, cost: 50 },
      { type: 'ADJUST_ADD', product: 'Soap', qtyChange: 10, cost: 40 },
      { type: 'ADJUST_SUBTRACT', product: 'Soap', qtyChange: -6, cost: -24 },
    ];
    const perCarton = perCartonByName([
      { name: 'Tea', piecesPerCarton: 12 },
      { name: 'Soap', piecesPerCarton: 6 },
    ]);
    const s = purchaseSummary(logs, perCarton);
    assert.equal(s.totalText, '1 CTN + 9 PCS');
    assert.equal(s.cost, 90);
    assert.deepEqual(
      s.lines.map((l) => [l.name, l.text, l.cost]),
      [
        ['Tea', '0 CTN + 5 PCS', 50],
        ['Soap', '1 CTN + 4 PCS', 40],
      ],
    );
  });

  test('a product no longer in the catalogue counts 1 piece a carton', () => {
    const s = purchaseSummary([{ type: 'ADJUST_ADD', product: 'Gone', qtyChange: 3, cost: 9 }], perCartonByName([]));
    assert.equal(s.totalText, '3 CTN + 0 PCS');
  });
});
