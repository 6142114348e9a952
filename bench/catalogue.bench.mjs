// The catalogue and the stock log under shop-size data in a real browser.
// 50,000 products: opening the Product Catalog (read, filter, 200 rows drawn)
// and typing a search into it, each against a plain Array.filter over the
// same lower-cased names. 1,000,000 stock log entries: the log filtered to a
// week and unfiltered (newest 5000), drawn with its summary, against a bare
// cursor over the same store and range.
// Run: node bench/catalogue.bench.mjs [products] [logs]
import { openModulePage } from './module-page.mjs';

const PRODUCTS = Number(process.argv[2]) || 50_000;
const LOGS = Number(process.argv[3]) || 1_000_000;
const MARKUP = `<input id="prod-search-input"><select id="prod-filter-stock"><option value="ALL">All</option></select>
<table id="table-products"><tbody></tbody></table><div id="products-pagination-controls"></div>
<input id="inventory-filter-from"><input id="inventory-filter-to"><select id="inventory-filter-supplier"></select>
<select id="inventory-filter-type"><option value="">All</option></select>
<div id="inventory-summary-holder"></div><div id="inventory-logs-wrap"><table id="table-inventory-logs"><tbody></tbody></table></div>
<div id="inventory-pagination-controls"></div>`;
const { page, close } = await openModulePage(
  `import { initDB } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { invalidateCache } from './app/store/cache.js';
  import { renderProducts, searchProducts } from './app/backoffice/products/product-list.js';
  import { loadInventoryLogs } from './app/backoffice/inventory/stock-log.js';
  window.B = { initDB, state, invalidateCache, renderProducts, searchProducts, loadInventoryLogs };`,
  MARKUP,
);

console.log(`seeding ${PRODUCTS.toLocaleString('en')} products, ${LOGS.toLocaleString('en')} stock log entries...`);
const t0 = Date.now();
// Log dates run one entry every 90 s backwards from a fixed day.
const LAST = Date.UTC(2026, 5, 30, 12);
const STEP = 90_000;
await page.evaluate(
  async ({ products, logs, last, step }) => {
    await window.B.initDB();
    const db = window.B.state.db;
    const words = ['Sugar', 'Rice', 'Tea', 'Soap', 'Oil', 'Flour', 'Salt', 'Biscuit', 'Juice', 'Shampoo', 'Noodles'];
    const brands = ['Alpha', 'Crown', 'Delta', 'Star', 'Prime', 'Royal'];
    const put = (store, from, to, make) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction(store, 'readwrite');
        const os = tx.objectStore(store);
        for (let id = from; id <= to; id += 1) os.put(make(id));
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    const name = (id) => `${brands[id % 6]} ${words[id % 11]} ${id}`;
    const product = (id) => ({
      id,
      name: name(id),
      brand: brands[id % 6],
      category: words[id % 11],
      supplierName: `Supplier ${id % 40}`,
      barcode: String(890000000000 + id),
      barcodes: [String(890000000000 + id)],
      sku: `SKU-${id}`,
      piecesPerCarton: 12,
      costPrice: 40,
      basePricePiece: 50,
      desiredPriceCarton: 600,
      desiredPricePiece: 50,
      stock: id % 9 === 0 ? 0 : 100 + (id % 50),
      minStock: 5,
      batches: [{ qty: 100, expiry: `2027-0${1 + (id % 9)}-15`, addedAt: '2024-01-01T00:00:00.000Z' }],
    });
    for (let s = 1; s <= products; s += 10_000) await put('products', s, Math.min(products, s + 9999), product);
    const types = ['ADJUST_ADD', 'ADJUST_ADD', 'ADJUST_SUBTRACT', 'ADJUST_EDIT', 'CN_RETURN'];
    const log = (id) => {
      const p = 1 + (id % products);
      const type = types[id % 5];
      const qty = type === 'ADJUST_SUBTRACT' || type === 'ADJUST_EDIT' ? -(1 + (id % 30)) : 1 + (id % 30);
      return {
        id,
        date: new Date(last - (logs - id) * step).toISOString(),
        type,
        product: name(p),
        productId: p,
        qtyChange: qty,
        supplier: type === 'CN_RETURN' ? 'Credit Note' : `Supplier ${p % 40}`,
        branch: 'Main Branch',
        user: 'owner',
        cost: qty * 40,
        expiry: null,
        note: '',
      };
    };
    for (let s = 1; s <= logs; s += 20_000) await put('inventory_logs', s, Math.min(logs, s + 19_999), log);
  },
  { products: PRODUCTS, logs: LOGS, last: LAST, step: STEP },
);
console.log(`seeded in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

const catalogue = await page.evaluate(async () => {
  const { state, invalidateCache, renderProducts, searchProducts } = window.B;
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const input = document.getElementById('prod-search-input');
  const opens = [];
  const openBase = [];
  const openRead = [];
  let sink = 0;
  for (let r = 0; r < 7; r += 1) {
    invalidateCache('products'); // every open reads the store afresh
    let t = performance.now();
    await renderProducts();
    opens.push(performance.now() - t);
    const names = state.productsList.map((p) => p.name.toLowerCase());
    t = performance.now();
    sink += names.filter((n) => n.includes('')).length;
    openBase.push(performance.now() - t);
    t = performance.now();
    await new Promise((resolve) => {
      const req = state.db.transaction('products', 'readonly').objectStore('products').getAll();
      req.onsuccess = () => resolve((sink += req.result.length));
    });
    openRead.push(performance.now() - t);
  }
  const names = state.productsList.map((p) => p.name.toLowerCase());
  const words = ['royal', 'sugar 4', 'sku-49', 'zzqx', 'tea 12'];
  const typed = [];
  for (const w of words) for (let i = 1; i <= w.length; i += 1) typed.push(w.slice(0, i));
  const keys = [];
  const base = [];
  for (let r = 0; r < 5; r += 1) {
    for (const q of typed) {
      input.value = q;
      let t = performance.now();
      await searchProducts();
      keys.push(performance.now() - t);
      t = performance.now();
      sink += names.filter((n) => n.includes(q)).length;
      base.push(performance.now() - t);
    }
  }
  sink += document.querySelectorAll('#table-products tbody tr').length;
  return {
    open: median(opens),
    openBase: median(openBase),
    openRead: median(openRead),
    key: median(keys),
    keyBase: median(base),
    keystrokes: keys.length,
    sink,
  };
});

const ledger = await page.evaluate(
  async ({ last }) => {
    const { state, loadInventoryLogs } = window.B;
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const day = (ms) => new Date(ms).toISOString().slice(0, 10);
    const from = document.getElementById('inventory-filter-from');
    const to = document.getElementById('inventory-filter-to');
    // The bare cursor: the same entries through the date index, nothing else.
    const bare = (lo, hi, limit) =>
      new Promise((resolve, reject) => {
        const out = [];
        const index = state.db.transaction('inventory_logs', 'readonly').objectStore('inventory_logs').index('date');
        const req = limit ? index.openCursor(null, 'prev') : index.openCursor(IDBKeyRange.bound(lo, hi));
        req.onsuccess = () => {
          const c = req.result;
          if (!c || (limit && out.length >= limit)) return resolve(out.length);
          out.push(c.value);
          c.continue();
        };
        req.onerror = () => reject(req.error);
      });
    const week = { from: day(last - 6 * 86_400_000), to: day(last) };
    const lo = new Date(week.from).toISOString();
    const hi = new Date(
      Number(week.to.slice(0, 4)),
      Number(week.to.slice(5, 7)) - 1,
      Number(week.to.slice(8, 10)),
      23,
      59,
      59,
    ).toISOString();
    const run = async (f, t, baseline) => {
      from.value = f;
      to.value = t;
      const app = [];
      const b = [];
      let n = 0;
      // Alternating which goes first keeps one from paying for the other's garbage.
      const timed = async (fn, into) => {
        const s = performance.now();
        const out = await fn();
        into.push(performance.now() - s);
        return out;
      };
      for (let r = 0; r < 8; r += 1) {
        if (r % 2) n = await timed(baseline, b);
        await timed(loadInventoryLogs, app);
        if (!(r % 2)) n = await timed(baseline, b);
      }
      return { app: median(app), base: median(b), entries: n };
    };
    const filtered = await run(week.from, week.to, () => bare(lo, hi));
    const unfiltered = await run('', '', () => bare(null, null, 5000));
    return { filtered, unfiltered, rows: document.querySelectorAll('#table-inventory-logs tbody tr').length };
  },
  { last: LAST },
);
await close();

const ms = (v) => `${v.toFixed(1)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(1)}x`;
console.log(`\nProduct Catalog, ${PRODUCTS.toLocaleString('en')} products`);
console.log(
  `  open (read the store, filter, 200 rows)  ${ms(catalogue.open)}  vs Array.filter ${ms(catalogue.openBase)}  = ${ratio(catalogue.open, catalogue.openBase)}`,
);
console.log(`  (a bare getAll of the products store alone: ${ms(catalogue.openRead)})`);
console.log(
  `  keystroke (median of ${catalogue.keystrokes})        ${ms(catalogue.key)}  vs Array.filter ${ms(catalogue.keyBase)}  = ${ratio(catalogue.key, catalogue.keyBase)}`,
);
console.log(`\nStock log, ${LOGS.toLocaleString('en')} entries`);
const f = ledger.filtered;
const u = ledger.unfiltered;
console.log(
  `  one week (${f.entries.toLocaleString('en')} entries)  ${ms(f.app)}  vs bare cursor ${ms(f.base)}  = ${ratio(f.app, f.base)}`,
);
console.log(`  unfiltered (newest 5000)  ${ms(u.app)}  vs bare cursor ${ms(u.base)}  = ${ratio(u.app, u.base)}`);
