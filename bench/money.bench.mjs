// Pricing and period statistics on seeded data, each as a ratio to a plain
// loop over the same records, with peak heap. Run: node --expose-gc bench/money.bench.mjs
import { computeTaxTotals } from '../app/store/pricing.js';
import { getAlignedPeriodStats } from '../app/store/stats.js';

const gc = globalThis.gc || (() => {});
function time(fn, rounds) {
  fn(); // warm up
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < rounds; i += 1) fn();
  return Number(process.hrtime.bigint() - t0) / 1e6 / rounds;
}
async function timeAsync(fn, rounds) {
  await fn();
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < rounds; i += 1) await fn();
  return Number(process.hrtime.bigint() - t0) / 1e6 / rounds;
}
function peak(fn) {
  gc();
  const before = process.memoryUsage().heapUsed;
  let max = before;
  const probe = setInterval(() => {
    max = Math.max(max, process.memoryUsage().heapUsed);
  }, 1);
  return Promise.resolve(fn()).then((r) => {
    max = Math.max(max, process.memoryUsage().heapUsed);
    clearInterval(probe);
    return { result: r, peakMb: (max - before) / 1048576 };
  });
}

// 20,000 products, 400 offers, a 200-line cart of promoted products.
const products = Array.from({ length: 20000 }, (_, i) => ({
  id: i + 1,
  name: `P${i + 1}`,
  piecesPerCarton: 12,
  costPrice: 7 + (i % 5),
  basePricePiece: 10 + (i % 7),
  desiredPriceCarton: (10 + (i % 7)) * 12 * 0.95,
  desiredPricePiece: (10 + (i % 7)) * 0.95,
}));
const promos = [];
for (let i = 0; i < 400; i += 1) {
  promos.push(
    i % 2
      ? {
          id: i + 1,
          productId: i + 1,
          type: 'CartonDiscount',
          requiredCartons: 3,
          ctnOffAmount: 5,
          status: 'Active',
          startDate: '2020-01-01',
          endDate: '2099-12-31',
        }
      : {
          id: i + 1,
          productId: i + 1,
          type: 'FreePieces',
          requiredCartons: 2,
          freePiecesQty: 3,
          freeProductId: 19999 - i,
          status: 'Active',
          startDate: '2020-01-01',
          endDate: null,
        },
  );
}
const customers = [{ id: 1, discountPct: 2, taxGroupId: 1 }];
const items = Array.from({ length: 200 }, (_, i) => ({ product: products[i], ctn: 1 + (i % 6), pcs: i % 4 }));
const input = {
  items,
  customerId: 1,
  paymentMethod: 'Cash',
  promos,
  products,
  customers,
  taxConfig: { taxMode: 'inclusive', taxGroups: [{ id: 1, rate: 2.5 }] },
  taxEnabled: true,
};

const plain = () => {
  let s = 0;
  for (const l of items) s += (l.ctn * l.product.piecesPerCarton + l.pcs) * l.product.basePricePiece;
  return s;
};
const tPlain = time(plain, 20000);
const tTotals = time(() => computeTaxTotals(input), 500);
const memTotals = await peak(() => computeTaxTotals(input));
console.log(
  `computeTaxTotals, 200 lines, 400 offers, 20,000 products: ${tTotals.toFixed(3)} ms ` +
    `(plain sum ${(tPlain * 1000).toFixed(2)} µs, ratio ${(tTotals / tPlain).toFixed(0)}x), peak +${memTotals.peakMb.toFixed(1)} MB`,
);

// 100,000 slim invoices over a year, a tenth on credit with side payments.
const sales = Array.from({ length: 100000 }, (_, i) => {
  const credit = i % 10 === 0;
  return {
    id: i + 1,
    branch: 'Main Branch',
    date: new Date(Date.UTC(2024, 0, 1) + (i % 365) * 86400000 + i).toISOString(),
    paymentMethod: credit ? 'Credit' : i % 3 ? 'Cash' : 'Digital',
    totalPayable: 100 + (i % 50),
    profit: 10,
    taxAmount: 1,
    taxMode: 'inclusive',
    ltoDiscount: 1,
    cashDiscount: 1,
    wholesaleDiscount: 0,
    specialDiscount: 0,
    creditAdded: credit ? 50 : 0,
    originalCreditAdded: credit ? 80 : 0,
    tenderedAmount: credit ? 60 : 100,
    sidePayments: credit ? [{ date: '2024-06-01', amount: 30, method: 'Cash' }] : [],
    lite: [[1, 'P1', 12]],
  };
});
const custs = Array.from({ length: 2000 }, (_, i) => ({
  id: i + 1,
  creditAdjustments: [{ source: 'customer_directory', adjustment: -5, paymentDate: '2024-05-05' }],
}));
const opts = { loadCreditNotes: async () => [], summaries: [] };
const plainStats = () => {
  let s = 0;
  for (const inv of sales) s += inv.totalPayable;
  return s;
};
const tPlainStats = time(plainStats, 200);
const tStats = await timeAsync(
  () => getAlignedPeriodStats(sales, custs, '2024-01-01', '2024-12-31', 'Main Branch', opts),
  10,
);
const memStats = await peak(() => getAlignedPeriodStats(sales, custs, '2024-01-01', '2024-12-31', 'Main Branch', opts));
console.log(
  `getAlignedPeriodStats, 100,000 slim invoices: ${tStats.toFixed(1)} ms (plain sum ${tPlainStats.toFixed(2)} ms, ` +
    `ratio ${(tStats / tPlainStats).toFixed(0)}x), peak +${memStats.peakMb.toFixed(1)} MB`,
);
