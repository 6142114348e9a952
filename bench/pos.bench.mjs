// The POS under shop-size data in a real browser: the product search per
// keystroke over 50,000 products (the real search list, drawn and laid out, plus the grid
// match) against a plain Array.filter over the same lower-cased names; and a
// 20-line credit sale from a draft committed with zavCommitSale into a store
// of 1,000,000 invoices against a bare IndexedDB transaction writing the same
// records. Run: node bench/pos.bench.mjs [invoices] [products]
import { openModulePage } from './module-page.mjs';

const INVOICES = Number(process.argv[2]) || 1_000_000;
const PRODUCTS = Number(process.argv[3]) || 50_000;
const ROUNDS = 40;
// The search box, its hidden value and its list, as the dropdown expects them.
const MARKUP = '<div><input id="s"><input id="v" type="hidden"><div id="l"></div></div>';
const { page, close } = await openModulePage(
  `import { initDB, zavIdbReq } from './app/store/db.js';
  import { state } from './app/store/state.js';
  import { zavCommitSale, SALE_STORES } from './app/selling/sale-commit.js';
  import { makeSearchableDropdown } from './app/shell/searchable-dropdown.js';
  import { productSearchText, gridMatches, primeProductSearch, POS_GRID_LIMIT } from './app/selling/pos-products.js';
  window.B = { initDB, zavIdbReq, state, zavCommitSale, SALE_STORES, makeSearchableDropdown,
    productSearchText, gridMatches, primeProductSearch, POS_GRID_LIMIT };`,
  MARKUP,
);

console.log(`seeding ${PRODUCTS.toLocaleString('en')} products, ${INVOICES.toLocaleString('en')} invoices...`);
const t0 = Date.now();
await page.evaluate(
  async ({ invoices, products }) => {
    await window.B.initDB();
    const db = window.B.state.db;
    const words = [
      'Sugar',
      'Rice',
      'Tea',
      'Soap',
      'Oil',
      'Flour',
      'Salt',
      'Biscuit',
      'Juice',
      'Shampoo',
      'Noodles',
      'Milk',
    ];
    const brands = ['Alpha', 'Crown', 'Delta', 'Star', 'Prime', 'Royal'];
    const put = (store, from, to, make) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction(store, 'readwrite');
        const os = tx.objectStore(store);
        for (let id = from; id <= to; id += 1) os.put(make(id));
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
      });
    const product = (id) => ({
      id,
      name: `${brands[id % 6]} ${words[id % 12]} ${id % 7 === 0 ? 'Large' : 'Pack'} ${id}`,
      barcode: String(890000000000 + id),
      sku: `SKU-${id}`,
      brand: brands[id % 6],
      category: words[id % 12],
      piecesPerCarton: 12,
      basePricePiece: 50 + (id % 40),
      costPricePiece: 40,
      stock: 1_000_000,
      minStock: 5,
      batches: [{ qty: 1_000_000, expiry: null, addedAt: '2024-01-01T00:00:00.000Z' }],
    });
    for (let s = 1; s <= products; s += 10_000) await put('products', s, Math.min(products, s + 9999), product);
    await put('customers', 1, 1000, (id) => ({
      id,
      name: `Customer ${id}`,
      outletName: `Outlet ${id}`,
      balance: 0,
      creditLimit: 0,
      totalTrades: 0,
      creditLedger: [],
    }));
    const CHUNK = 20_000;
    for (let s = 1; s <= invoices; s += CHUNK) {
      await put('sales', s, Math.min(invoices, s + CHUNK - 1), (id) => ({
        id,
        date: new Date(Date.UTC(2021, 0, 1) + id * 60_000).toISOString(),
        branch: 'Main Branch',
        customerId: id % 3 ? null : 1 + (id % 1000),
        paymentMethod: id % 3 ? 'Cash' : 'Credit',
        totalPayable: 1200,
        items: [
          { product: { id: 1 + (id % products), name: `P${id}` }, ctn: 1, pcs: 0 },
          { product: { id: 1 + ((id * 7) % products) }, ctn: 0, pcs: 3 },
        ],
        status: 'Paid',
        isReversed: false,
      }));
    }
  },
  { invoices: INVOICES, products: PRODUCTS },
);
console.log(`seeded in ${((Date.now() - t0) / 1000).toFixed(0)} s`);

// ---- product search per keystroke ------------------------------------------
const search = await page.evaluate(
  async ({ rounds }) => {
    const {
      state,
      zavIdbReq,
      makeSearchableDropdown,
      productSearchText,
      gridMatches,
      primeProductSearch,
      POS_GRID_LIMIT,
    } = window.B;
    const tx = state.db.transaction('products', 'readonly');
    state.productsList = await zavIdbReq(tx.objectStore('products').getAll());
    const list = state.productsList;
    const names = list.map((p) => p.name.toLowerCase());
    const input = document.getElementById('s');
    // The POS product search as the screen makes it.
    const dd = makeSearchableDropdown({
      input,
      hidden: 'v',
      list: 'l',
      items: () => state.productsList,
      display: productSearchText,
      matchText: (p) => `${p.name} | Bar: ${p.barcode || p.sku || '-'}`,
      valueKey: 'id',
      minChars: 1,
    });
    input.value = 's';
    input.dispatchEvent(new Event('input'));
    await new Promise((r) => {
      setTimeout(r, 300);
    }); // the list is open now
    // Entering the POS makes each product's search texts once, after drawing.
    let t = performance.now();
    primeProductSearch();
    dd.prime();
    const firstKeystroke = performance.now() - t;
    // What a cashier types: common words (many matches, early stop), a code,
    // and texts that match nothing (every product is scanned).
    const words = ['sugar', 'royal tea', 'sku-4999', '8900000123', 'zzqx', 'shampoo large 4'];
    const typed = [];
    for (const w of words) for (let i = 1; i <= w.length; i += 1) typed.push(w.slice(0, i));
    const median = (xs) => {
      const s = [...xs].sort((a, b) => a - b);
      return s[Math.floor(s.length / 2)];
    };
    const max = (xs) => Math.max(...xs);
    const p95 = (xs) => {
      const s = [...xs].sort((a, b) => a - b);
      return s[Math.floor(s.length * 0.95)];
    };
    const app = [];
    const base = [];
    const gridOnly = [];
    const slow = [];
    let sink = 0;
    for (let r = 0; r < rounds; r += 1) {
      for (const q of typed) {
        t = performance.now();
        input.value = q;
        dd.refresh();
        const grid = gridMatches(list, q, '', POS_GRID_LIMIT + 1);
        // The style and layout the new list causes belong to the keystroke.
        sink += document.getElementById('l').offsetHeight;
        app.push(performance.now() - t);
        if (app.at(-1) > 16) slow.push([r, q, Math.round(app.at(-1))]);
        sink += grid.length + document.getElementById('l').childElementCount;
        t = performance.now();
        const g = gridMatches(list, q, '', POS_GRID_LIMIT + 1);
        gridOnly.push(performance.now() - t);
        sink += g.length;
        t = performance.now();
        const hits = names.filter((n) => n.includes(q));
        base.push(performance.now() - t);
        sink += hits.length;
      }
    }
    return {
      keystrokes: typed.length * rounds,
      firstKeystroke,
      appMedian: median(app),
      appP95: p95(app),
      appMax: max(app),
      gridMedian: median(gridOnly),
      baseMedian: median(base),
      baseP95: p95(base),
      baseMax: max(base),
      appSum: app.reduce((a, b) => a + b, 0),
      baseSum: base.reduce((a, b) => a + b, 0),
      sink,
      overFrame: slow.length,
      slowest: slow.slice(0, 8),
    };
  },
  { rounds: ROUNDS },
);

// ---- 20-line sale commit -----------------------------------------------------
const commit = await page.evaluate(
  async ({ rounds, products }) => {
    const { state, zavCommitSale, SALE_STORES } = window.B;
    const db = state.db;
    const done = (tx) =>
      new Promise((resolve, reject) => {
        tx.oncomplete = resolve;
        tx.onerror = () => reject(tx.error);
        tx.onabort = () => reject(tx.error);
      });
    const addDraft = async () => {
      const tx = db.transaction('drafts', 'readwrite');
      const req = tx.objectStore('drafts').add({ date: new Date().toISOString(), items: [] });
      await done(tx);
      return req.result;
    };
    const ids = (r) => Array.from({ length: 20 }, (_, i) => 1 + ((r * 997 + i * 2503) % products));
    const sale = (r, productIds, customerId) => ({
      date: new Date().toISOString(),
      branch: 'Main Branch',
      customerId,
      paymentMethod: 'Credit',
      items: productIds.map((id) => ({
        product: { id, name: `P${id}`, piecesPerCarton: 12, basePricePiece: 60 },
        ctn: 1,
        pcs: 2,
      })),
      totalPayable: 20 * 14 * 60,
      tenderedAmount: 1000,
      creditAdded: 20 * 14 * 60 - 1000,
      status: 'Unpaid / Partial',
      isReversed: false,
      sidePayments: [],
      freePiecesApplied: [],
    });
    const median = (xs) => {
      const s = [...xs].sort((a, b) => a - b);
      return s[Math.floor(s.length / 2)];
    };
    const app = [];
    const base = [];
    for (let r = 0; r < rounds; r += 1) {
      const customerId = 1 + (r % 1000);
      // The app: the real commit of a plan as completeSale hands it over.
      let draftId = await addDraft();
      const productIds = ids(r);
      const record = sale(r, productIds, customerId);
      let t = performance.now();
      await zavCommitSale({
        saleRecord: record,
        editingId: null,
        originalInvoice: null,
        stockDeltas: productIds.map((id) => [id, 14]),
        editLogs: [],
        draftId,
        paymentMethod: 'Credit',
        creditAdded: record.creditAdded,
        tenderedAmount: 1000,
        totalPayable: record.totalPayable,
      });
      app.push(performance.now() - t);

      // The baseline: one bare transaction over the same stores writing the
      // same records (20 products with their batches, the invoice, the customer
      // with a ledger entry, the draft removal), nothing read first.
      draftId = await addDraft();
      const [written] = await new Promise((resolve) => {
        const tx = db.transaction('products', 'readonly');
        const os = tx.objectStore('products');
        const out = [];
        productIds.forEach((id) => {
          os.get(id).onsuccess = (e) => out.push(e.target.result);
        });
        tx.oncomplete = () => resolve([out]);
      });
      const custTx = db.transaction('customers', 'readonly');
      const custReq = custTx.objectStore('customers').get(customerId);
      await done(custTx);
      const cust = custReq.result;
      const record2 = sale(r, productIds, customerId);
      t = performance.now();
      const tx = db.transaction(SALE_STORES, 'readwrite');
      for (const p of written) {
        p.stock -= 14;
        p.batches[0].qty -= 14;
        tx.objectStore('products').put(p);
      }
      tx.objectStore('sales').add(record2);
      cust.creditLedger.push({
        date: record2.date,
        invoiceId: 'ZAV-x',
        totalPayable: record2.totalPayable,
        paid: 1000,
        left: record2.creditAdded,
      });
      tx.objectStore('customers').put(cust);
      tx.objectStore('drafts').delete(draftId);
      await done(tx);
      base.push(performance.now() - t);
    }
    return {
      commits: rounds,
      appMedian: median(app),
      appMax: Math.max(...app),
      baseMedian: median(base),
      baseMax: Math.max(...base),
    };
  },
  { rounds: ROUNDS, products: PRODUCTS },
);

const f = (ms) => `${ms.toFixed(2)} ms`;
console.log(JSON.stringify({ search, commit }));
console.log(
  `search per keystroke (${search.keystrokes} keystrokes, list drawn + grid match): median ${f(search.appMedian)}, ` +
    `p95 ${f(search.appP95)}, max ${f(search.appMax)} (grid match alone median ${f(search.gridMedian)}; search texts made on entering ` +
    `the POS ${f(search.firstKeystroke)}); Array.filter over the names median ${f(search.baseMedian)}, ` +
    `p95 ${f(search.baseP95)}, max ${f(search.baseMax)}; ratio ${(search.appMedian / search.baseMedian).toFixed(2)}x median, ` +
    `${(search.appSum / search.baseSum).toFixed(2)}x total; over one frame (16 ms): ${search.overFrame} of ${search.keystrokes}`,
);
console.log(
  `20-line sale commit (${commit.commits} commits, ${INVOICES.toLocaleString('en')} invoices stored): median ` +
    `${f(commit.appMedian)}, max ${f(commit.appMax)}; bare transaction median ${f(commit.baseMedian)}, max ` +
    `${f(commit.baseMax)}; ratio ${(commit.appMedian / commit.baseMedian).toFixed(2)}x`,
);
await close();
