// The dashboard and the Z report on the seeded shop of shop.mjs (browser
// mode, Chromium, signed in as the owner), each against a bare cursor over
// the same `date` index range summing totalPayable, in the same run:
// - the dashboard for today, this month and this year, from loadDashboard's
//   start to its figures and charts drawn (dead stock is built beforehand:
//   it is drawn later, in the background);
// - the Z report for this month (renderZReport).
// Each load is followed by a pause for the dead-stock section it draws later.
// A range over 50,000 invoices is refused after the index count; the bench
// then also times the statistics of that range alone.
//   node bench/dashboard.bench.mjs PROFILE_DIR [HOST_BIN] [invoices]
import { openShop, seedShop, signIn, DEFAULT_BIN } from './shop.mjs';
import { DB_NAME } from '../app/store/db-schema.js';

const [profile, bin = DEFAULT_BIN, invoices = '1000000'] = process.argv.slice(2);
if (!profile) {
  console.error('usage: node bench/dashboard.bench.mjs PROFILE_DIR [HOST_BIN] [invoices]');
  process.exit(2);
}

const t0 = Date.now();
const shop = await openShop({ bin, profile });
const seeded = await seedShop(shop.page, { invoices: Number(invoices) });
console.log(`shop open ${((Date.now() - t0) / 1000).toFixed(1)} s:`, seeded);
await signIn(shop.page);
await shop.page.evaluate(() => window.zavGetDeadStockData());

const results = await shop.page.evaluate(async (DB) => {
  const db = await new Promise((ok, no) => {
    const r = indexedDB.open(DB);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => no(r.error);
  });
  const bare = (from, to) =>
    new Promise((resolve, reject) => {
      const r = db
        .transaction('sales')
        .objectStore('sales')
        .index('date')
        .openCursor(IDBKeyRange.bound(from, to + '\uffff'));
      let sum = 0;
      let n = 0;
      r.onsuccess = () => {
        const c = r.result;
        if (!c) return resolve({ n, sum });
        sum += c.value.totalPayable;
        n += 1;
        c.continue();
      };
      r.onerror = () => reject(r.error);
    });
  const timed = async (fn) => {
    const t = performance.now();
    const value = await fn();
    return { ms: performance.now() - t, value };
  };
  const set = (id, v) => {
    document.getElementById(id).value = v;
  };
  const pad = (n) => String(n).padStart(2, '0');
  const d = new Date();
  const today = `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
  const ranges = [
    ['today', today, today],
    ['this month', today.slice(0, 8) + '01', today],
    ['this year', today.slice(0, 5) + '01-01', today],
  ];
  // The dead-stock section is drawn after the figures, in the background: it
  // belongs to the load before, so the next measurement waits for it.
  const settle = () => new Promise((r) => setTimeout(r, 3000));
  const med = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length / 2)];
  const rounds = 3;
  const out = [];
  window.switchView('dashboard');
  await new Promise((r) => setTimeout(r, 3000));
  window.alert = () => {};
  for (const [name, from, to] of ranges) {
    const a = [];
    const b = [];
    let n = 0;
    let drawn = false;
    for (let i = 0; i < rounds; i += 1) {
      const base = await timed(() => bare(from, to));
      b.push(base.ms);
      n = base.value.n;
      set('dash-date-from', from);
      set('dash-date-to', to);
      const got = await timed(() => window.loadDashboard());
      drawn = got.value;
      a.push(got.ms);
      await settle();
    }
    const row = { name: `dashboard ${name}`, invoices: n, appMs: med(a), bareMs: med(b), drawn };
    if (!drawn) {
      const stats = [];
      for (let i = 0; i < rounds; i += 1) {
        stats.push((await timed(() => window.getAlignedPeriodStats(null, [], from, to, 'Main Branch'))).ms);
      }
      row.statsMs = med(stats);
    }
    out.push(row);
  }
  window.switchView('reports');
  const [, from, to] = ranges[1];
  const a = [];
  const b = [];
  let n = 0;
  for (let i = 0; i < rounds; i += 1) {
    const base = await timed(() => bare(from, to));
    b.push(base.ms);
    n = base.value.n;
    a.push((await timed(() => window.renderZReport(from, to, null))).ms);
  }
  out.push({ name: 'Z report this month', invoices: n, appMs: med(a), bareMs: med(b), drawn: true });
  db.close();
  return out;
}, DB_NAME);

for (const r of results) {
  const extra = r.drawn
    ? ''
    : ` — refused by the 50,000-invoice guard; the statistics of that range alone ${r.statsMs.toFixed(0)} ms ` +
      `(${(r.statsMs / r.bareMs).toFixed(2)}x)`;
  console.log(
    `${r.name} (${r.invoices.toLocaleString('en')} invoices): ${r.appMs.toFixed(0)} ms, bare cursor ` +
      `${r.bareMs.toFixed(0)} ms, ratio ${(r.appMs / r.bareMs).toFixed(2)}x${extra}`,
  );
}
await shop.close();
