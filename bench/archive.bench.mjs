// The archive over old settled invoices in a real browser's IndexedDB,
// against a bare read-and-delete of the same records in the same batches
// (1,000), with the database size before and after. The archive's own
// 250 ms pause between batches is left out of the ratio and reported apart.
// Run: node bench/archive.bench.mjs [invoices]   (default 1,000,000)
import { openModulePage } from './module-page.mjs';

const COUNT = Number(process.argv[2]) || 1_000_000;
const { page, close } = await openModulePage(`import { initDB, zavCommit, zavIdbReq } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { zavSlimSale } from './app/lib/slim-sale.js';
  import { zavStatKeys } from './app/lib/stats-keys.js';
  import { runAutoArchive } from './app/archive/archive-run.js';
  window.B = { initDB, state, zavSlimSale, zavStatKeys, runAutoArchive };`);

const seed = (count) =>
  page.evaluate(async (n) => {
    const { state, zavSlimSale, zavStatKeys } = window.B;
    if (!state.db) await window.B.initDB();
    const db = state.db;
    const CHUNK = 20000;
    // Two years of cash and digital sales ending before 2024, stored with their slim copies.
    const start = Date.UTC(2022, 0, 1);
    const step = (2 * 365 * 86400000) / n;
    for (let first = 1; first <= n; first += CHUNK) {
      await new Promise((resolve, reject) => {
        const tx = db.transaction(['sales', 'sales_slim'], 'readwrite');
        const sales = tx.objectStore('sales');
        const slim = tx.objectStore('sales_slim');
        for (let id = first; id < first + CHUNK && id <= n; id += 1) {
          const inv = {
            id,
            date: new Date(start + id * step).toISOString(),
            branch: 'Main Branch',
            paymentMethod: id % 3 ? 'Cash' : 'Digital',
            totalPayable: 100 + (id % 50),
            profit: 20,
            taxAmount: 5,
            taxMode: 'inclusive',
            creditAdded: 0,
            sidePayments: [],
            items: [
              { product: { id: id % 5000, name: `P${id % 5000}`, piecesPerCarton: 12 }, ctn: 1, pcs: 0 },
              { product: { id: (id * 7) % 5000, name: `P${(id * 7) % 5000}`, piecesPerCarton: 12 }, ctn: 0, pcs: 2 },
            ],
          };
          zavStatKeys(inv);
          sales.put(inv);
          slim.put(zavSlimSale(inv));
        }
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    }
    const est = await navigator.storage.estimate();
    return est.usage;
  }, count);

const timed = async (fn, arg) => {
  const t0 = Date.now();
  const out = await page.evaluate(fn, arg);
  return { ms: Date.now() - t0, ...out };
};

console.log(`seeding ${COUNT.toLocaleString('en')} invoices...`);
await seed(COUNT);
// Baseline: 1,000 keys at a time from the slim copies' date index, then those invoices read and deleted with their copies.
const bare = await timed(async () => {
  const db = window.B.state.db;
  let n = 0;
  for (;;) {
    const keys = await new Promise((resolve, reject) => {
      const r = db.transaction('sales_slim').objectStore('sales_slim').index('date').getAllKeys(null, 1000);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
    if (keys.length === 0) break;
    await new Promise((resolve, reject) => {
      const tx = db.transaction(['sales', 'sales_slim'], 'readwrite');
      const sales = tx.objectStore('sales');
      const slim = tx.objectStore('sales_slim');
      for (const k of keys) {
        sales.get(k);
        sales.delete(k);
        slim.delete(k);
      }
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
    n += keys.length;
  }
  return { records: n };
});

const full = await seed(COUNT);
const arc = await timed(async () => {
  const r = await window.B.runAutoArchive({ now: new Date('2025-06-15T12:00:00Z'), limits: { pauseMs: 0 } });
  const est = await navigator.storage.estimate();
  return { archived: r.archived, months: r.months.length, after: est.usage };
});
const mb = (b) => (b / 1048576).toFixed(1);
console.log(JSON.stringify({ bare, archive: arc, sizeBefore: full }));
console.log(
  `archive ${COUNT.toLocaleString('en')}: ${(arc.ms / 1000).toFixed(1)} s = ${Math.round((arc.archived / arc.ms) * 1000)} invoices/s; ` +
    `bare read-and-delete ${(bare.ms / 1000).toFixed(1)} s = ${Math.round((bare.records / bare.ms) * 1000)} /s; ` +
    `ratio ${(arc.ms / bare.ms).toFixed(2)}x the bare time (+${((Math.ceil(COUNT / 1000) * 250) / 1000).toFixed(0)} s of ` +
    `the 250 ms pauses in a real run); database ${mb(full)} MB before, ${mb(arc.after)} MB after, ${arc.months} summaries`,
);
await close();
