// Backup export and restore in a real browser's IndexedDB, each against a
// baseline of the same records: export vs reading the same batches and
// JSON.stringify of them; restore (pass 2) vs a bare put in batches of
// 1,000. Peak JS heap during each, at two sizes, to show it stays flat.
// Run: node bench/backup.bench.mjs [products] [invoices...]
//      (default 50,000 products; 200,000 and 1,000,000 invoices)
import { openModulePage } from './module-page.mjs';

const PRODUCTS = Number(process.argv[2]) || 50_000;
const SIZES = process.argv.slice(3).map(Number).filter(Boolean);
if (!SIZES.length) SIZES.push(200_000, 1_000_000);

const { page, close } = await openModulePage(`import { initDB } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { zavDsReadBatch } from './app/store/db-read.js';
  import { zavRcStreamSnapshot } from './app/safety/snapshot.js';
  import { zavRsApply, zavRsCheck } from './app/safety/restore-run.js';
  window.B = { initDB, state, zavDsReadBatch, zavRcStreamSnapshot, zavRsApply, zavRsCheck };`);
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');
const heap = async () =>
  (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;

// Records are made the same way by the seeding and by the restore baseline.
await page.evaluate(() => {
  window.makeSale = (id) => ({
    id,
    date: new Date(Date.UTC(2020, 0, 1) + id * 60000).toISOString(),
    customerId: id % 900,
    paymentMethod: id % 3 ? 'Cash' : 'Credit',
    totalPayable: 100 + (id % 50),
    items: [
      { product: { id: id % 5000, name: `Product ${id % 5000}` }, ctn: 1, pcs: 2, price: 12.5 },
      { product: { id: (id * 7) % 5000, name: 'Tea 茶' }, ctn: 0, pcs: 3, price: 4 },
    ],
  });
  window.makeProduct = (id) => ({
    id,
    name: `Product ${id}`,
    category: 'General',
    stock: id % 300,
    basePricePiece: 10,
  });
  window.putRange = async (store, from, to, make, chunk) => {
    const db = window.B.state.db;
    for (let start = from; start <= to; start += chunk) {
      await new Promise((resolve, reject) => {
        const tx = db.transaction(store, 'readwrite');
        const os = tx.objectStore(store);
        for (let id = start; id < start + chunk && id <= to; id += 1) os.put(make(id));
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    }
  };
});
await page.evaluate(async (products) => {
  await window.B.initDB();
  await window.putRange('products', 1, products, window.makeProduct, 20000);
}, PRODUCTS);

async function measure(label, fn, arg) {
  if (cdp) await cdp.send('HeapProfiler.collectGarbage').catch(() => {});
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
  const extra = await page.evaluate(fn, arg);
  const ms = Date.now() - t0;
  clearInterval(probe);
  peak = Math.max(peak, await heap());
  return { label, ms, peakMb: +((peak - base) / 1048576).toFixed(1), ...extra };
}

const rows = [];
let seeded = 0;
for (const size of SIZES) {
  console.log(`seeding ${size.toLocaleString('en')} invoices...`);
  await page.evaluate(([from, to]) => window.putRange('sales', from, to, window.makeSale, 20000), [seeded + 1, size]);
  seeded = size;

  const stringify = await measure(`JSON.stringify, same batches (${size})`, async () => {
    let chars = 0;
    for (const store of ['products', 'sales']) {
      let after = null;
      for (;;) {
        const batch = await window.B.zavDsReadBatch(store, after, 1000);
        for (const r of batch) chars += JSON.stringify(r).length;
        if (batch.length < 1000) break;
        after = batch[batch.length - 1].id;
      }
    }
    return { chars };
  });
  // The file is kept in blobs (as the download does), outside the script heap.
  const exported = await measure(`export (${size})`, async () => {
    const parts = [];
    let chars = 0;
    await window.B.zavRcStreamSnapshot((p) => {
      chars += p.length;
      parts.push(new Blob([p]));
    });
    window.backupFile = new Blob(parts);
    return { chars, mb: +(window.backupFile.size / 1048576).toFixed(1) };
  });
  const exportNoPause = await measure(`export without the 10 ms pauses (${size})`, async () => {
    let chars = 0;
    await window.B.zavRcStreamSnapshot((p) => (chars += p.length), null, { pauseMs: 0 });
    return { chars };
  });
  const check = await measure(`restore pass 1, check (${size})`, async () => {
    const { counts } = await window.B.zavRsCheck(window.backupFile);
    window.present = Object.keys(counts);
    return {};
  });
  const restore = await measure(`restore pass 2, clear + write (${size})`, async () => {
    const chosen = window.present.filter((s) => s !== 'users');
    await window.B.zavRsApply(window.backupFile, { chosen, present: window.present });
    return {};
  });
  const bare = await measure(
    `bare put in batches of 1,000 (${size})`,
    async ([products, sales]) => {
      const db = window.B.state.db;
      for (const store of ['products', 'sales'])
        await new Promise((r) => {
          const tx = db.transaction(store, 'readwrite');
          tx.objectStore(store).clear();
          tx.oncomplete = r;
        });
      await window.putRange('products', 1, products, window.makeProduct, 1000);
      await window.putRange('sales', 1, sales, window.makeSale, 1000);
      return {};
    },
    [PRODUCTS, size],
  );
  rows.push(stringify, exported, exportNoPause, check, restore, bare);
  console.log(
    `  export ${(stringify.ms / exported.ms).toFixed(2)}x of JSON.stringify` +
      ` (${(stringify.ms / exportNoPause.ms).toFixed(2)}x without pauses);` +
      ` restore pass 2 ${(bare.ms / restore.ms).toFixed(2)}x of a bare put` +
      ` (${(bare.ms / (restore.ms + check.ms)).toFixed(2)}x with pass 1)`,
  );
}
console.table(rows);
await close();
