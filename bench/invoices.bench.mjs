// The invoices register under a store of 1,000,000 invoices in a real
// browser: the first page of each query path against a bare IndexedDB read
// of the same records through the same index (or key). Every first page must
// appear within 100 ms. Run: node bench/invoices.bench.mjs [invoices]
import { openModulePage } from './module-page.mjs';

const INVOICES = Number(process.argv[2]) || 1_000_000;
const ROUNDS = 7;
const { page, close } = await openModulePage(
  `import { initDB } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { zavGetInvoiceHistoryPage } from './app/registers/invoice-query.js';
  window.B = { initDB, state, zavGetInvoiceHistoryPage };`,
);

console.log(`seeding ${INVOICES.toLocaleString('en')} invoices...`);
const t0 = Date.now();
const meta = await page.evaluate(async (count) => {
  await window.B.initDB();
  const db = window.B.state.db;
  const start = Date.UTC(2021, 0, 1);
  const step = Math.floor((5 * 365 * 86400000) / count); // five years of trading
  const line = { product: { id: 1, name: 'Tea', piecesPerCarton: 12 }, ctn: 1, pcs: 2 };
  for (let from = 1; from <= count; from += 50000) {
    await new Promise((resolve, reject) => {
      const tx = db.transaction('sales', 'readwrite');
      const os = tx.objectStore('sales');
      for (let id = from; id < from + 50000 && id <= count; id += 1) {
        os.put({
          id,
          date: new Date(start + id * step).toISOString(),
          customerId: 1 + (id % 2000),
          paymentMethod: id % 10 === 0 ? 'Credit' : id % 3 === 0 ? 'Digital' : 'Cash',
          totalPayable: 1400,
          status: 'Paid',
          items: [line, line, line],
        });
      }
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
  }
  return { midDay: new Date(start + (count / 2) * step).toISOString().slice(0, 10), midId: Math.floor(count / 2) };
}, INVOICES);
console.log(`seeded in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

// name, query arguments, and the bare read: index, key range, whether to test each record.
const midDay = meta.midDay;
const CASES = [
  ['plain listing', ['', '', 'ALL', 1], { index: 'date', range: null }],
  ['exact number', [`zav-${meta.midId}`, '', 'ALL', 1], { key: meta.midId }],
  ['customer', ['cust-42', '', 'ALL', 1], { index: 'customerId', range: 42, all: true }],
  ['credit invoices', ['', '', 'CREDIT', 1], { index: 'paymentMethod', range: 'Credit' }],
  ['one day', ['', midDay, 'ALL', 1], { index: 'date', day: midDay }],
  ['one day, credit only', ['', midDay, 'CREDIT', 1], { index: 'date', day: midDay, all: true }],
  // The bare read takes as many records as the first page read before it showed.
  ['free text (scan limit)', ['v-9999', '', 'ALL', 1], { index: 'date', range: null, scanned: true }],
];

const results = await page.evaluate(
  async ({ cases, rounds }) => {
    const db = window.B.state.db;
    const bare = (c) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction('sales', 'readonly');
        const os = tx.objectStore('sales');
        if (c.key !== undefined) {
          const r = os.get(c.key);
          r.onsuccess = () => resolve(1);
          r.onerror = () => reject(r.error);
          return;
        }
        const range = c.day
          ? IDBKeyRange.bound(c.day, c.day + '\uffff')
          : c.range === null
            ? null
            : IDBKeyRange.only(c.range);
        const want = c.limit || (c.all ? Infinity : 50);
        const r = os.index(c.index).openCursor(range, 'prev');
        let n = 0;
        r.onsuccess = () => {
          const cur = r.result;
          if (!cur || ++n >= want) resolve(n);
          else cur.continue();
        };
        r.onerror = () => reject(r.error);
      });
    const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const out = [];
    for (const [name, args, c] of cases) {
      const q = [];
      const b = [];
      const counted = [];
      let shown = 0;
      for (let i = 0; i < rounds; i++) {
        let t = performance.now();
        const page = await window.B.zavGetInvoiceHistoryPage(...args, { notice: () => {} });
        q.push(performance.now() - t);
        shown = page.invoices.length;
        // A background count finishes before the bare read, so neither slows the other.
        if (page.counting) {
          await page.counting;
          counted.push(performance.now() - t);
        }
        t = performance.now();
        await bare(c.scanned ? { ...c, limit: page.scanned } : c);
        b.push(performance.now() - t);
      }
      out.push({
        name,
        ms: median(q),
        bare: median(b),
        shown,
        worst: Math.max(...q),
        count: counted.length ? median(counted) : null,
      });
    }
    return out;
  },
  { cases: CASES, rounds: ROUNDS },
);

let ok = true;
for (const r of results) {
  const within = r.ms <= 100;
  ok &&= within;
  console.log(
    `${r.name.padEnd(24)} first page ${r.ms.toFixed(1).padStart(7)} ms (worst ${r.worst.toFixed(1)})  bare read ${r.bare
      .toFixed(1)
      .padStart(
        7,
      )} ms  ratio ${(r.ms / Math.max(r.bare, 0.1)).toFixed(2)}  rows ${r.shown}  ${within ? 'ok' : 'OVER 100 ms'}`,
  );
  if (r.count !== null) console.log(`${''.padEnd(24)} count complete ${r.count.toFixed(1)} ms (in the background)`);
}
await close();
process.exit(ok ? 0 : 1);
