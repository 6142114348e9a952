// The dead-stock first build over seeded invoices in a real browser's
// IndexedDB, against a bare batched read of the same records, with peak JS
// heap. Run: node bench/dead-stock.bench.mjs [invoices]   (default 1,000,000)
import { openModulePage } from './module-page.mjs';

const COUNT = Number(process.argv[2]) || 1_000_000;
const { page, close } = await openModulePage(`import { initDB } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { zavDsReadBatch } from './app/store/db-read.js';
  import { zavGetDeadStockData } from './app/store/dead-stock.js';
  window.B = { initDB, state, zavDsReadBatch, zavGetDeadStockData };`);
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');
const heap = async () =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;

console.log(`seeding ${COUNT.toLocaleString('en')} invoices...`);
await page.evaluate(async (count) => {
  await window.B.initDB();
  const db = window.B.state.db;
  const CHUNK = 20000;
  for (let start = 1; start <= count; start += CHUNK) {
    await new Promise((resolve, reject) => {
      const tx = db.transaction('sales', 'readwrite');
      const os = tx.objectStore('sales');
      for (let id = start; id < start + CHUNK && id <= count; id += 1) {
        os.put({
          id,
          date: new Date(Date.UTC(2020, 0, 1) + id * 60000).toISOString(),
          branch: 'Main Branch',
          isReversed: id % 97 === 0,
          totalPayable: 100,
          items: [
            { product: { id: id % 5000, name: `P${id % 5000}` }, ctn: 1, pcs: 0 },
            { product: { id: (id * 7) % 5000 }, ctn: 0, pcs: 2 },
          ],
        });
      }
      tx.oncomplete = resolve;
      tx.onerror = () => reject(tx.error);
    });
  }
  const logs = db.transaction('inventory_logs', 'readwrite').objectStore('inventory_logs');
  for (let id = 1; id <= 20000; id += 1)
    logs.put({
      id,
      type: 'ADJUST_ADD',
      product: `P${id % 5000}`,
      date: new Date(Date.UTC(2019, 0, 1) + id * 3600000).toISOString(),
    });
  await new Promise((r) => {
    logs.transaction.oncomplete = r;
  });
}, COUNT);

async function measure(label, fn) {
  let peak = await heap();
  const base = peak;
  const probe = setInterval(async () => {
    try {
      peak = Math.max(peak, await heap());
    } catch {
      /* page busy */
    }
  }, 100);
  const t0 = Date.now();
  const extra = await page.evaluate(fn);
  const ms = Date.now() - t0;
  clearInterval(probe);
  peak = Math.max(peak, await heap());
  return { label, ms, peakMb: (peak - base) / 1048576, ...extra };
}

// Baseline: the same records read in the same key batches, nothing done with them, no pauses.
const bare = await measure('bare batched read', async () => {
  let after = null;
  let n = 0;
  for (;;) {
    const batch = await window.B.zavDsReadBatch('sales', after, 1500);
    n += batch.length;
    if (batch.length < 1500) break;
    after = batch[batch.length - 1].id;
  }
  return { records: n };
});
const ds = await measure('zavGetDeadStockData first build', async () => {
  let paused = 0;
  const result = await window.B.zavGetDeadStockData({
    storage: window.localStorage,
    pause: (ms) => {
      paused += ms;
      return new Promise((r) => {
        setTimeout(r, ms);
      });
    },
    onFirstBuild: () => {},
  });
  return { paused, products: result.sales.length, names: result.logs.length };
});
for (const r of [bare, ds]) console.log(JSON.stringify(r));
console.log(
  `first build ${(ds.ms / 1000).toFixed(1)} s (of which ${(ds.paused / 1000).toFixed(1)} s the 30 ms pauses), ` +
    `bare read ${(bare.ms / 1000).toFixed(1)} s; ratio ${(ds.ms / bare.ms).toFixed(2)}x, ` +
    `${((ds.ms - ds.paused) / bare.ms).toFixed(2)}x without pauses; peak heap +${ds.peakMb.toFixed(1)} MB (bare +${bare.peakMb.toFixed(1)} MB)`,
);
await close();
