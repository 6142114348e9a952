// The dashboard's own rules: the chart candles of each timeframe, dead stock
// by days inactive, and the expiry and stock figures.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { buildTimeframeBuckets } from '../../../app/backoffice/dashboard/charts.js';
import { calculateDeadStock, getNeverSeverityLabel } from '../../../app/backoffice/dashboard/dead-stock-view.js';
import { expiryAlerts, inventoryValue, lowStockProducts } from '../../../app/backoffice/dashboard/stock-figures.js';

const DAY = 86400000;
// A Sunday afternoon, local time.
const SUNDAY = new Date(2025, 5, 15, 14, 30);

describe('chart candles', () => {
  const cases = [
    ['1h', new Date(2025, 5, 15, 5), new Date(2025, 5, 15, 15), '05:00', '14:00'],
    ['1d', new Date(2025, 5, 6), new Date(2025, 5, 16), 'Jun 6', 'Jun 15'],
    // On a Sunday the last week starts on the Monday six days before.
    ['1w', new Date(2025, 3, 7), new Date(2025, 5, 16), 'Wk Apr 7', 'Wk Jun 9'],
    ['1m', new Date(2024, 8, 1), new Date(2025, 6, 1), "Sep '24", "Jun '25"],
  ];
  for (const [tf, first, end, firstLabel, lastLabel] of cases) {
    test(`${tf}: ten consecutive candles ending with the current one`, () => {
      const b = buildTimeframeBuckets(tf, SUNDAY);
      assert.equal(b.length, 10);
      assert.deepEqual([b[0].start, b[9].end, b[0].label, b[9].label], [first, end, firstLabel, lastLabel]);
      for (let i = 1; i < 10; i++) assert.deepEqual(b[i].start, b[i - 1].end, `candle ${i} follows on`);
      assert.ok(b[9].start <= SUNDAY && SUNDAY < b[9].end);
    });
  }
});

describe('dead stock', () => {
  const NOW = new Date(2025, 5, 15, 9);
  const ago = (days) => new Date(NOW.getTime() - days * DAY).toISOString();
  const product = (id, fields) => ({ id, name: `P${id}`, stock: 12, costPrice: 2.5, piecesPerCarton: 6, ...fields });

  test('days inactive, buckets and never-sold items, most inactive first', () => {
    const products = [
      product(1),
      product(2),
      product(3, { stock: 0 }),
      product(4, { createdAt: ago(120) }),
      product(5, { batches: [{ qty: 3, addedAt: ago(45) }] }),
      product(6),
      product(7),
    ];
    const sales = [
      { date: ago(19), lite: [[1]] },
      { date: ago(31), lite: [[2]] },
      { date: ago(95), lite: [[3]] },
      { date: ago(61), lite: [[7]] },
    ];
    const logs = [{ type: 'ADJUST_ADD', product: 'P6', date: ago(25) }];
    const { items, stamped } = calculateDeadStock(sales, logs, products, NOW);
    assert.deepEqual(
      items.map((it) => [it.product.id, it.days, it.bucket, it.value]),
      [
        [4, 120, 'NEVER', 30],
        [7, 61, '61-90', 30],
        [5, 45, 'NEVER', 30],
        [2, 31, '31-60', 30],
        [6, 25, 'NEVER', 30],
      ],
    );
    assert.deepEqual(stamped, []);
    assert.equal(getNeverSeverityLabel(120), 'Never · 90+ Days ⚠️');
    assert.equal(getNeverSeverityLabel(25), 'Never · 20–30 Days');
  });

  test('a product with no date starts counting from its first load and appears on the 20th day', () => {
    const p = product(1);
    const first = calculateDeadStock([], [], [p], NOW);
    assert.deepEqual([first.items.length, first.stamped], [0, [p]]);
    assert.ok(p.createdAt, 'stamped for saving');
    const day19 = calculateDeadStock([], [], [p], new Date(NOW.getTime() + 19 * DAY));
    const day20 = calculateDeadStock([], [], [p], new Date(NOW.getTime() + 20 * DAY));
    assert.deepEqual([day19.items.length, day20.items.map((it) => it.days), day20.stamped], [0, [20], []]);
  });
});

describe('stock figures', () => {
  test('a batch expiring today is expiring, one that expired yesterday is expired', () => {
    const now = new Date(2025, 5, 15, 10);
    const products = [
      {
        name: 'Milk',
        batches: [
          { qty: 2, expiry: '2025-06-15' },
          { qty: 1, expiry: '2025-06-14' },
        ],
      },
      {
        name: 'Tea',
        batches: [
          { qty: 5, expiry: '2025-07-15' },
          { qty: 0, expiry: '2025-06-01' },
        ],
      },
      { name: 'Rice', batches: [{ qty: 5, expiry: '2025-07-16' }] },
    ];
    const a = expiryAlerts(products, now);
    assert.deepEqual(
      a.found.map((f) => [f.product.name, f.status]),
      [
        ['Milk', 'EXPIRING'],
        ['Milk', 'EXPIRED'],
        ['Tea', 'EXPIRING'],
      ],
    );
    assert.equal(
      a.banner,
      'EXPIRY ALERT: 3 stock batch(es) (1 already EXPIRED) need attention within 30 days — Products: Milk, Tea. ' +
        'Old/expired stock is sold first automatically (FEFO).',
    );
    assert.equal(expiryAlerts([], now).banner, '');
  });

  test('stock value counts whole cartons at the carton price; low stock is at or below the minimum', () => {
    const products = [
      { stock: 14, piecesPerCarton: 6, desiredPriceCarton: 50, desiredPricePiece: 10, costPrice: 7, minStock: 14 },
      { stock: 0, piecesPerCarton: 6, desiredPriceCarton: 50, desiredPricePiece: 10, costPrice: 7, minStock: 0 },
      { stock: 3, piecesPerCarton: 1, desiredPriceCarton: 4, desiredPricePiece: 5, costPrice: 1, minStock: 2 },
    ];
    // 2 cartons × 50 + 2 × 10, and 3 cartons of one piece × 4.
    assert.deepEqual(inventoryValue(products), { retail: 132, cost: 101 });
    assert.equal(lowStockProducts(products).length, 2);
  });
});
