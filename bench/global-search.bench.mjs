// The global search per keystroke under shop-size data in a real browser:
// 50,000 products and 20,000 customers in the page's lists, 1,000,000
// invoices in the database. Each keystroke's in-memory part (what is drawn
// at once) and its database part (exact look-ups, the kept lists) against a
// plain Array.filter over the same cached lists' lower-cased names.
// Run: node bench/global-search.bench.mjs [products] [customers] [invoices]
import { openModulePage } from './module-page.mjs';

const PRODUCTS = Number(process.argv[2]) || 50_000;
const CUSTOMERS = Number(process.argv[3]) || 20_000;
const INVOICES = Number(process.argv[4]) || 1_000_000;
const { page, close } = await openModulePage(
  `import { initDB } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { SCREENS } from './app/screens.js';
  import { setScreens } from './app/shell/views.js';
  import { localSearch, databaseSearch, searchContext } from './app/backoffice/search/gs-search.js';
  import { primeSearchTexts } from './app/backoffice/search/gs-local.js';
  window.B = { initDB, state, SCREENS, setScreens, localSearch, databaseSearch, searchContext, primeSearchTexts };`,
);

console.log(
  `seeding ${PRODUCTS.toLocaleString('en')} products, ${CUSTOMERS.toLocaleString('en')} customers, ` +
    `${INVOICES.toLocaleString('en')} invoices...`,
);
const t0 = Date.now();
await page.evaluate(
  async ({ products, customers, invoices }) => {
    const { initDB, state, SCREENS, setScreens } = window.B;
    await initDB();
    setScreens(SCREENS);
    state.currentUser = { id: 1, username: 'owner', role: 'admin' };
    const words = ['Sugar', 'Rice', 'Tea', 'Soap', 'Oil', 'Flour', 'Salt', 'Biscuit', 'Juice', 'Shampoo', 'Noodles'];
    const brands = ['Alpha', 'Crown', 'Delta', 'Star', 'Prime', 'Royal'];
    const areas = ['Saddar', 'Clifton', 'Gulshan', 'Korangi', 'Malir'];
    state.productsList = Array.from({ length: products }, (_, i) => {
      const id = i + 1;
      return {
        id,
        name: `${brands[id % 6]} ${words[id % 11]} ${id}`,
        brand: brands[id % 6],
        category: words[id % 11],
        supplierName: `Supplier ${id % 40}`,
        barcode: String(890000000000 + id),
        barcodes: [String(890000000000 + id)],
        sku: `SKU-${id}`,
        stock: id % 9 === 0 ? 0 : 100,
        minStock: 5,
      };
    });
    state.customersList = Array.from({ length: customers }, (_, i) => {
      const id = i + 1;
      return {
        id,
        name: `${words[id % 11]} Traders ${id}`,
        outletName: `${brands[id % 6]} Store`,
        phone: `0300 ${String(1000000 + id)}`,
        area: areas[id % 5],
        type: id % 3 ? 'Retail' : 'Wholesale',
        balance: id % 4 ? 0 : 150,
      };
    });
    const db = state.db;
    const last = Date.UTC(2026, 5, 30, 12);
    const put = (from, to) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction('sales', 'readwrite');
        const os = tx.objectStore('sales');
        for (let id = from; id <= to; id += 1)
          os.put({
            id,
            date: new Date(last - (invoices - id) * 96_000).toISOString(),
            customerId: id % 3 ? null : 1 + (id % customers),
            paymentMethod: id % 3 ? 'Cash' : 'Credit',
            totalPayable: 100 + (id % 900),
            status: 'Paid',
            items: [{ product: { id: 1 + (id % products), name: 'x' }, ctn: 1, pcs: 0 }],
          });
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    for (let s = 1; s <= invoices; s += 20_000) await put(s, Math.min(invoices, s + 19_999));
  },
  { products: PRODUCTS, customers: CUSTOMERS, invoices: INVOICES },
);
console.log(`seeded in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

const out = await page.evaluate(async () => {
  const { state, localSearch, databaseSearch, searchContext, primeSearchTexts } = window.B;
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const p95 = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)];
  const products = state.productsList.map((p) => p.name.toLowerCase());
  const customers = state.customersList.map((c) => c.name.toLowerCase());
  const words = ['royal', 'sugar 4', 'sku-49', 'tea traders 12', 'zzqx', '5', '123456', '2026-03-02', 'cust-19999'];
  const typed = [];
  for (const w of words) for (let i = 1; i <= w.length; i += 1) typed.push(w.slice(0, i));
  const local = [];
  const db = [];
  const base = [];
  let sink = 0;
  // The first pass makes every record's field texts once, as the first keystroke of a page life does.
  let t = performance.now();
  localSearch('a', searchContext());
  localSearch('ab', searchContext());
  const first = performance.now() - t;
  for (let r = 0; r < 5; r += 1) {
    for (const q of typed) {
      const ctx = searchContext();
      t = performance.now();
      const l = localSearch(q, ctx);
      local.push(performance.now() - t);
      t = performance.now();
      const d = await databaseSearch(q, l, ctx);
      db.push(performance.now() - t);
      sink += l.results.length + d.results.length;
      t = performance.now();
      sink += products.filter((n) => n.includes(q)).length + customers.filter((n) => n.includes(q)).length;
      base.push(performance.now() - t);
    }
  }
  // A refresh replaces the lists: their texts are made again in idle slices before the next keystroke.
  state.productsList = state.productsList.map((p) => ({ ...p }));
  state.customersList = state.customersList.map((c) => ({ ...c }));
  const slices = [];
  await new Promise((resolve) => {
    const lists = { products: state.productsList, customers: state.customersList, suppliers: [] };
    const pause = (fn) => {
      slices.push(performance.now());
      setTimeout(() => (slices.length > 20 ? resolve() : fn()), 0);
    };
    primeSearchTexts(lists, () => true, pause);
    setTimeout(resolve, 5000);
  });
  const gaps = slices.slice(1).map((x, i) => x - slices[i]);
  t = performance.now();
  localSearch('royal s', searchContext());
  const primedFirst = performance.now() - t;
  return {
    first,
    primedFirst,
    slice: Math.max(...gaps),
    local: median(local),
    localP95: p95(local),
    db: median(db),
    dbP95: p95(db),
    base: median(base),
    keystrokes: local.length,
    sink,
  };
});
const ms = (v) => `${v.toFixed(2)} ms`;
console.log(`keystrokes: ${out.keystrokes}`);
console.log(`first search of a page life, texts not yet made: ${ms(out.first)}`);
console.log(
  `after a list refresh, texts made in idle slices (longest slice ${ms(out.slice)}): first keystroke ${ms(out.primedFirst)}`,
);
console.log(`in-memory part per keystroke: median ${ms(out.local)}, p95 ${ms(out.localP95)}`);
console.log(`database part per keystroke: median ${ms(out.db)}, p95 ${ms(out.dbP95)}`);
console.log(`Array.filter over the same lists: median ${ms(out.base)}`);
console.log(`ratio (in-memory part / Array.filter): ${(out.local / out.base).toFixed(2)}`);
await close();
