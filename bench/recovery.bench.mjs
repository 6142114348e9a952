// Live recovery on a seeded shop in the real page against browser mode:
// the full first snapshot of the recovery folder, as a ratio to writing the
// same files' bytes with plain rcPut calls, and the time from a committed
// sale to its file on disk (the 2.5 s quiet time included), beside one
// plain rcPut of that file.
// Run: node bench/recovery.bench.mjs [invoices] [products]
//      (default 1,000,000 invoices and 50,000 products)
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../test/support/serve.js';
import { launchBrowser, newPage } from '../test/support/browser.js';
import { recoveryDir } from '../test/support/recovery-folder.js';

const INVOICES = Number(process.argv[2]) || 1_000_000;
const PRODUCTS = Number(process.argv[3]) || 50_000;
const SALES_TIMED = 9;

const host = await startServe();
const browser = await launchBrowser();
const dir = recoveryDir(host.home);
const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
try {
  const page = await newPage(browser);
  // Seeding is not a change for the folder: live recovery stays off until it is done.
  await page.addInitScript(() => localStorage.setItem('zav_rc_disabled', '1'));
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot?.phase === 'signed-out');
  console.log(`seeding ${PRODUCTS.toLocaleString('en')} products, ${INVOICES.toLocaleString('en')} invoices...`);
  const t0 = Date.now();
  await page.evaluate(
    async ([products, invoices]) => {
      const db = await new Promise((ok, no) => {
        const r = indexedDB.open('ZAV_Enterprises_DB_v7');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      const put = async (store, count, make) => {
        for (let start = 1; start <= count; start += 20000) {
          await new Promise((resolve, reject) => {
            const tx = db.transaction(store, 'readwrite');
            const os = tx.objectStore(store);
            for (let id = start; id < start + 20000 && id <= count; id += 1) os.put(make(id));
            tx.oncomplete = resolve;
            tx.onerror = () => reject(tx.error);
          });
        }
      };
      await put('products', products, (id) => ({ id, name: `Product ${id}`, category: 'General', stock: id % 300 }));
      await put('sales', invoices, (id) => ({
        id,
        date: new Date(Date.UTC(2024, 0, 1) + id * 60000).toISOString(),
        customerId: id % 900,
        paymentMethod: id % 3 ? 'Cash' : 'Credit',
        totalPayable: 100 + (id % 50),
        items: [
          { product: { id: id % 5000, name: `Product ${id % 5000}` }, ctn: 1, pcs: 2, price: 12.5 },
          { product: { id: (id * 7) % 5000, name: 'Tea 茶' }, ctn: 0, pcs: 3, price: 4 },
        ],
      }));
      db.close();
    },
    [PRODUCTS, INVOICES],
  );
  console.log(`seeded in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

  // Where the snapshot's time goes: the same buckets read and turned into text, nothing
  // written. It runs first, so that the database has settled after the seeding for both.
  const readOnly = await page.evaluate(
    async (sizes) => {
      const t = performance.now();
      for (const [store, count] of Object.entries(sizes)) {
        for (let b = 0; b <= Math.floor(count / 500); b += 1) {
          const range = IDBKeyRange.bound(b * 500, (b + 1) * 500, false, true);
          const records = await window.dbTx(store, 'readonly', (s) => s.getAll(range));
          if (records.length) JSON.stringify({ s: store, b: String(b), n: records.length, r: records });
        }
      }
      return performance.now() - t;
    },
    { products: PRODUCTS, sales: INVOICES },
  );

  // The full first snapshot: the folder is empty, so every store is written whole.
  const snapshot = await page.evaluate(async () => {
    localStorage.setItem('zav_rc_disabled', '0');
    window.zavRcInit();
    // The share of the host's writes in it, timed around each call.
    const S = window.ZAVStorage;
    const put = S.rcPut;
    let inPut = 0;
    S.rcPut = (name, text) => {
      const t = performance.now();
      const ok = put.call(S, name, text);
      inPut += performance.now() - t;
      return ok;
    };
    const t = performance.now();
    await window.zavRcSaveNow();
    const ms = performance.now() - t;
    S.rcPut = put;
    return { ms, inPut };
  });
  const status = await page.evaluate(() => document.getElementById('zav-rc-chip').textContent);
  if (status !== 'Active') throw new Error('the snapshot did not finish: ' + status);

  // The same files' bytes through plain rcPut calls, each text read back untimed.
  const plain = await page.evaluate(() => {
    const S = window.ZAVStorage;
    const names = JSON.parse(S.rcList()).filter((n) => /_(\d{6}|o)\.json$/.test(n));
    let ms = 0;
    let bytes = 0;
    for (const name of names) {
      const text = S.rcGet(name);
      bytes += text.length;
      const t = performance.now();
      if (!S.rcPut('plain_' + name, text)) throw new Error('rcPut failed');
      ms += performance.now() - t;
      S.rcDelete('plain_' + name);
    }
    return { ms, bytes, files: names.length };
  });

  // A committed sale until its file on disk holds it.
  const lags = [];
  for (let i = 1; i <= SALES_TIMED; i += 1) {
    const id = INVOICES + i * 500; // each in a bucket of its own
    await page.evaluate((id) => window.dbTx('sales', 'readwrite', (s) => s.put({ id, totalPayable: 1 })), id);
    const committed = Date.now();
    const file = join(dir, `sales_${String(Math.floor(id / 500)).padStart(6, '0')}.json`);
    for (;;) {
      if (existsSync(file) && readFileSync(file, 'utf8').includes(`"id":${id},`)) break;
      await new Promise((r) => setTimeout(r, 5));
    }
    lags.push(Date.now() - committed);
    await page.waitForFunction(() => document.getElementById('zav-rc-chip').textContent === 'Active');
  }
  const onePut = await page.evaluate(() => {
    const S = window.ZAVStorage;
    const name = JSON.parse(S.rcList()).find((n) => n.startsWith('sales_000001'));
    const text = S.rcGet(name);
    const times = [];
    for (let i = 0; i < 9; i += 1) {
      const t = performance.now();
      S.rcPut('plain_one.json', text);
      times.push(performance.now() - t);
    }
    S.rcDelete('plain_one.json');
    return times.sort((a, b) => a - b)[4];
  });

  console.table([
    {
      what: `full first snapshot (${plain.files} files, ${(plain.bytes / 1048576).toFixed(0)} MiB)`,
      ms: Math.round(snapshot.ms),
      baseline_ms: Math.round(plain.ms),
      ratio: +(snapshot.ms / plain.ms).toFixed(2),
    },
    {
      what: '  of it in the host rcPut calls',
      ms: Math.round(snapshot.inPut),
      baseline_ms: Math.round(plain.ms),
      ratio: +(snapshot.inPut / plain.ms).toFixed(2),
    },
    {
      what: 'the same buckets read and stringified, not written',
      ms: Math.round(readOnly),
      baseline_ms: Math.round(plain.ms),
      ratio: +(readOnly / plain.ms).toFixed(2),
    },
    {
      what: 'committed sale -> its file on disk (median, 2.5 s quiet time included)',
      ms: median(lags),
      baseline_ms: +onePut.toFixed(1),
      ratio: '',
    },
  ]);
} finally {
  await browser.close();
  await host.stop();
}
