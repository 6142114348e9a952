// The screens' waits, measured in the page: each case's median over `rounds`
// and its bare baseline's. Passed whole into the page (Chromium's or the
// window's), so it uses nothing from outside itself.
export function measureScreens(rounds) {
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  // Until laid out: the layout the next frame needs is forced, then that frame comes.
  const laidOut = async (t0) => {
    void document.body.offsetHeight;
    await frame();
    return performance.now() - t0;
  };
  const tbody = (id) => document.querySelector(`#${id} tbody`);
  const openDb = () =>
    new Promise((ok, no) => {
      const r = indexedDB.open('ZAV_Enterprises_DB_v7');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => no(r.error);
    });
  const cursor = (db, store, index, range, n) =>
    new Promise((ok, no) => {
      const tx = db.transaction(store, 'readonly');
      const source = index ? tx.objectStore(store).index(index) : tx.objectStore(store);
      const req = source.openCursor(range, 'prev');
      const out = [];
      req.onsuccess = () => {
        const c = req.result;
        if (!c || out.length >= n) return ok(out);
        out.push(c.value);
        c.continue();
      };
      req.onerror = () => no(req.error);
    });
  // The same rows drawn bare into a scratch table styled as the screen's.
  const drawBare = (tableId, html) => {
    const body = tbody(tableId);
    body.innerHTML = html;
  };
  const show = async (view) => {
    document.querySelector(`.menu-item[data-view="${view}"]`).click();
    await frame();
  };
  const sale = async () => {
    const p = window.productsList[0];
    const total = Number(p.basePricePiece) * 12;
    const r = await window.zavCommitSale({
      saleRecord: {
        date: new Date().toISOString(),
        customerId: null,
        items: [{ product: p, ctn: 1, pcs: 0 }],
        totalPayable: total,
        tenderedAmount: total,
        tenderedMethod: 'Cash',
        creditAdded: 0,
        paymentMethod: 'Cash',
        status: 'Paid',
        isReversed: false,
        taxMode: 'disabled',
        sidePayments: [],
        user: 'owner',
        branch: window.currentBranch,
      },
      stockDeltas: [[p.id, 12]],
      editLogs: [],
      paymentMethod: 'Cash',
      creditAdded: 0,
      tenderedAmount: total,
      totalPayable: total,
    });
    window.zavAfterSaleCommit(r);
  };

  return (async () => {
    const db = await openDb();
    const out = {};
    const run = async (name, screen, bare) => {
      const s = [];
      const b = [];
      for (let i = 0; i < rounds; i++) {
        s.push(await screen());
        b.push(await bare());
      }
      out[name] = { screen: median(s), bare: median(b) };
    };
    // Until `body` has rows again, or `ms` went by.
    const rowsDrawn = async (body, ms = 10000) => {
      const t0 = performance.now();
      while (body && !body.querySelector('tr') && performance.now() - t0 < ms) await frame();
    };
    // `settle`: the screen draws itself when shown, and that load ends before the measured one starts.
    const register = async (view, table, render, prepare, settle = false) => {
      if (settle) tbody(table).innerHTML = '';
      await show(view);
      await prepare();
      if (settle) await rowsDrawn(tbody(table));
      const body = tbody(table);
      body.innerHTML = ''; // no old rows to wait on
      const t0 = performance.now();
      await render();
      if (!body.querySelector('tr')) throw new Error(`${view}: no rows`);
      return laidOut(t0);
    };
    const registerBare = (table, store, index, range, n) => async () => {
      const html = tbody(table).innerHTML;
      const t0 = performance.now();
      await cursor(db, store, index, range, n);
      drawBare(table, html);
      return laidOut(t0);
    };
    const filterSet = (id, value) => {
      const el = document.getElementById(id);
      if (el) el.value = value;
    };

    await run(
      'invoices register, first page',
      () =>
        register(
          'invoices',
          'table-invoice-history',
          () => window.renderInvoicesAndDrafts(),
          async () => filterSet('history-filter-credit', 'ALL'),
          true,
        ),
      registerBare('table-invoice-history', 'sales', 'date', null, 50),
    );
    await run(
      'credit invoices, first page',
      () =>
        register(
          'invoices',
          'table-invoice-history',
          () => window.renderInvoicesAndDrafts(),
          async () => filterSet('history-filter-credit', 'CREDIT'),
          true,
        ),
      registerBare('table-invoice-history', 'sales', 'paymentMethod', IDBKeyRange.only('Credit'), 50),
    );
    filterSet('history-filter-credit', 'ALL');
    await run(
      'credit notes register, first page',
      () =>
        register(
          'credit-notes',
          'table-credit-notes',
          () => window.renderCreditNotes(),
          async () => {},
          true,
        ),
      registerBare('table-credit-notes', 'credit_notes', 'date', null, 50),
    );
    await run(
      'products screen after a sale',
      () => register('products', 'table-products', () => window.renderProducts(), sale),
      registerBare('table-products', 'products', null, null, 200),
    );
    // A keystroke: the text grows by one letter each round, from the screen's own handler.
    const words = ['s', 'su', 'sug', 'suga', 'sugar', 'sugar ', 'sugar p', 'sugar pa'];
    let k = 0;
    await show('products');
    await run(
      'products search keystroke',
      async () => {
        const input = document.getElementById('prod-search-input');
        input.value = words[k++ % words.length];
        const t0 = performance.now();
        await window.searchProducts();
        return laidOut(t0);
      },
      async () => {
        const html = tbody('table-products').innerHTML;
        const want = document.getElementById('prod-search-input').value;
        const t0 = performance.now();
        window.productsList.filter((p) => String(p.name).toLowerCase().includes(want));
        drawBare('table-products', html);
        return laidOut(t0);
      },
    );
    const customerWords = ['c', 'cu', 'cus', 'cust', 'custo', 'customer', 'customer ', 'customer 1'];
    let ck = 0;
    await show('customers');
    await run(
      'customers search keystroke',
      async () => {
        const input = document.getElementById('cust-search-input');
        input.value = customerWords[ck++ % customerWords.length];
        const t0 = performance.now();
        await window.searchCustomers();
        return laidOut(t0);
      },
      async () => {
        const html = tbody('table-customers').innerHTML;
        const want = document.getElementById('cust-search-input').value.toLowerCase();
        const t0 = performance.now();
        window.customersList.filter((c) => String(c.name).toLowerCase().includes(want));
        drawBare('table-customers', html);
        return laidOut(t0);
      },
    );
    // A POS search keystroke with the grid of all categories shown: the
    // input's own handling plus each delayed step it set off (the grid and
    // the search list), timed as they run, until the last is laid out; the
    // delays themselves are waiting, not work. The bare baseline filters the
    // names and draws the same cards.
    await show('pos');
    const category = document.getElementById('pos-category-filter');
    category.value = '';
    category.dispatchEvent(new Event('change', { bubbles: true }));
    // Timers set while the keystroke's work runs are its own; others are left alone.
    const realTimeout = window.setTimeout;
    const realClear = window.clearTimeout;
    let busy = 0;
    let inside = false;
    const live = new Set();
    let settled = null;
    const timed = (fn) => {
      const t = performance.now();
      inside = true;
      try {
        fn();
      } finally {
        inside = false;
        busy += performance.now() - t;
      }
    };
    window.setTimeout = (fn, ms, ...rest) => {
      if (!inside) return realTimeout(fn, ms, ...rest);
      const id = realTimeout(() => {
        live.delete(id);
        try {
          timed(() => fn(...rest));
        } finally {
          if (!live.size && settled) settled();
        }
      }, ms);
      live.add(id);
      return id;
    };
    window.clearTimeout = (id) => {
      live.delete(id);
      realClear(id);
    };
    const pos = document.getElementById('pos-search');
    const grid = document.getElementById('pos-product-grid');
    try {
      await run(
        'POS search keystroke with the grid',
        async () => {
          const word = words[k++ % words.length];
          busy = 0;
          const done = new Promise((r) => {
            settled = r;
          });
          timed(() => {
            pos.value = word;
            pos.dispatchEvent(new Event('input', { bubbles: true }));
          });
          if (live.size) await done;
          settled = null;
          if (!grid.querySelector('.product-card, .grid-note')) throw new Error('POS grid: no cards');
          return busy + (await laidOut(performance.now()));
        },
        async () => {
          // Started from a timer too, as the screen's delayed steps are (a
          // browser may line its timers up with its frames).
          await new Promise((r) => {
            realTimeout(r, 0);
          });
          const html = grid.innerHTML;
          const want = pos.value.toLowerCase();
          const t0 = performance.now();
          window.productsList.filter((p) => String(p.name).toLowerCase().includes(want)).slice(0, 31);
          grid.innerHTML = html;
          return laidOut(t0);
        },
      );
    } finally {
      window.setTimeout = realTimeout;
      window.clearTimeout = realClear;
    }
    const today = new Date();
    const day = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
    // The dead stock's first build and a pass over the key order (after a seeding's writes) run once in
    // the background: the loads are timed after them (after five minutes, anyway).
    await window.zavGetDeadStockData();
    for (const t0 = performance.now(); !window.zavKeysFollowDates('sales') && performance.now() - t0 < 300000; )
      await frame();
    await show('dashboard');
    filterSet('dash-date-from', day);
    filterSet('dash-date-to', day);
    await run(
      'dashboard for today',
      async () => {
        const t0 = performance.now();
        await window.loadDashboard();
        return laidOut(t0);
      },
      async () => {
        const lo = new Date(today.getFullYear(), today.getMonth(), today.getDate()).toISOString();
        const hi = new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1).toISOString();
        const t0 = performance.now();
        await new Promise((ok, no) => {
          const r = db
            .transaction('sales')
            .objectStore('sales')
            .index('date')
            .getAll(IDBKeyRange.bound(lo, hi, false, true));
          r.onsuccess = () => ok(r.result.length);
          r.onerror = () => no(r.error);
        });
        return performance.now() - t0;
      },
    );
    return out;
  })();
}

/** The table of figures per variant: screen, bare and their ratio. */
export function printScreens(table, variants) {
  const names = Object.keys(table[variants[0].name]);
  const ms = (x) => `${x.toFixed(1)} ms`;
  for (const name of names) {
    const cells = variants.map((v) => {
      const { screen, bare } = table[v.name][name];
      return `${v.name} ${ms(screen)} (bare ${ms(bare)}, ${(screen / bare).toFixed(1)}x)`;
    });
    console.log(`${name.padEnd(36)} ${cells.join(' | ')}`);
  }
}

/**
 * The command line of a screens benchmark: [--invoices N] [--products N]
 * NAME=HOST_BIN:DIR ...; each variant's DIR is named `dirKey`. Prints the
 * usage and exits when no variant is given.
 */
export function screensArgs(script, dirKey) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(`--${name}`);
    return i >= 0 ? Number(args.splice(i, 2)[1]) : fallback;
  };
  const invoices = option('invoices', 200_000);
  const products = option('products', 20_000);
  const variants = args.map((arg) => {
    const [name, rest] = arg.split('=');
    const [bin, dir] = rest.split(':');
    return { name, bin, [dirKey]: dir };
  });
  if (variants.length === 0) {
    console.error(
      `usage: node bench/${script} [--invoices N] [--products N] NAME=HOST_BIN:${dirKey.toUpperCase()}_DIR ...`,
    );
    process.exit(2);
  }
  return { invoices, products, variants };
}
