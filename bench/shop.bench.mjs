// Years of data in the real application (browser mode, Chromium) on the
// seeded shop of shop.mjs, each figure against its baseline in the same run:
// - period statistics for today, this month, this year and all time against a
//   bare getAll batch read of the same range's invoices summing totalPayable
//   (and the JS heap the statistics take);
// - the time to the sign-in card on the big shop against an empty one, both
//   with their owner and signed out (median of fresh browser starts);
// - a 20-line credit sale commit with a stock-log entry per line (the entries
//   an edited sale writes) against a bare transaction writing the same records.
// Each variant is a host binary and its own copy of the shop's profile, so
// that the code of two branches is measured in one run:
//   node bench/shop.bench.mjs NAME=HOST_BIN:PROFILE_DIR [NAME=HOST_BIN:PROFILE_DIR ...]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { openShop, signIn, signOut } from './shop.mjs';
import { DB_NAME } from '../app/store/db-schema.js';

const variants = process.argv.slice(2).map((arg) => {
  const [name, rest] = arg.split('=');
  const [bin, profile] = rest.split(':');
  return { name, bin, profile };
});
if (variants.length === 0) {
  console.error('usage: node bench/shop.bench.mjs NAME=HOST_BIN:PROFILE_DIR ...');
  process.exit(2);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

async function statistics(page) {
  return page.evaluate(async (DB) => {
    const db = await new Promise((ok, no) => {
      const r = indexedDB.open(DB);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => no(r.error);
    });
    const customers = await window.dbTx('customers', 'readonly', (s) => s.getAll());
    const today = new Date().toISOString().slice(0, 10);
    const ranges = [
      ['today', today, today],
      ['this month', today.slice(0, 8) + '01', today],
      ['this year', today.slice(0, 5) + '01-01', today],
      ['all time', '', ''],
    ];
    // The bare read: getAll batches of the range's invoices, summing totalPayable.
    const bare = (from, to) =>
      new Promise((resolve, reject) => {
        const tx = db.transaction('sales');
        const source = from ? tx.objectStore('sales').index('date') : tx.objectStore('sales');
        let sum = 0;
        let n = 0;
        const step = (after) => {
          let range = null;
          if (from)
            range =
              after === undefined
                ? IDBKeyRange.bound(from, to + '\uffff')
                : IDBKeyRange.bound(after, to + '\uffff', true);
          else if (after !== undefined) range = IDBKeyRange.lowerBound(after, true);
          const r = source.getAll(range, 1000);
          r.onsuccess = () => {
            const got = r.result;
            for (const inv of got) sum += inv.totalPayable;
            n += got.length;
            if (got.length < 1000) resolve({ n, sum });
            else step(from ? got[got.length - 1].date : got[got.length - 1].id);
          };
          r.onerror = () => reject(r.error);
        };
        step(undefined);
      });
    // Only a store of version 12 or later has the range keys the streaming statistics read.
    const streams = db.version >= 12;
    const app = async (from, to) =>
      streams
        ? window.getAlignedPeriodStats(null, customers, from, to, 'Main Branch')
        : window.getAlignedPeriodStats(await window.zavLoadSalesForStats(from, to), customers, from, to, 'Main Branch');
    const timed = async (fn) => {
      window.gc?.();
      const h0 = performance.memory.usedJSHeapSize;
      let peak = h0;
      const tick = setInterval(() => {
        peak = Math.max(peak, performance.memory.usedJSHeapSize);
      }, 10);
      const t = performance.now();
      const value = await fn();
      const ms = performance.now() - t;
      clearInterval(tick);
      peak = Math.max(peak, performance.memory.usedJSHeapSize);
      return { ms, heapMB: (peak - h0) / 1e6, value };
    };
    const out = [];
    for (const [name, from, to] of ranges) {
      const rounds = from ? 3 : 1;
      const a = [];
      const b = [];
      let heap = 0;
      let figures = null;
      let count = 0;
      for (let i = 0; i < rounds; i += 1) {
        const base = await timed(() => bare(from, to));
        b.push(base.ms);
        count = base.value.n;
        const got = await timed(() => app(from, to));
        a.push(got.ms);
        heap = Math.max(heap, got.heapMB);
        const { filtered, branchSales, ...rest } = got.value;
        figures = rest;
      }
      const med = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length / 2)];
      out.push({ name, invoices: count, appMs: med(a), bareMs: med(b), heapMB: heap, figures });
    }
    db.close();
    return out;
  }, DB_NAME);
}

// From navigation to the first frame with the sign-in card of a shop with
// accounts on screen.
function cardWatch() {
  const look = () => {
    const shown = (id) => (document.getElementById(id)?.getClientRects().length || 0) > 0;
    if (shown('login-username') && document.getElementById('login-overlay')?.classList.contains('open')) {
      window.__cardAt = performance.now();
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// The owner created (through the first-account card on a new shop), signed
// in and out once: each later start shows the card with no session to restore.
async function withOwner(bin, profile) {
  const shop = await openShop({ bin, profile });
  await signIn(shop.page);
  await signOut(shop.page);
  const known = await shop.page.evaluate(() => localStorage.getItem('zav_has_accounts'));
  await shop.close();
  if (known !== '1') throw new Error(`${profile}: the shop is not noted as having accounts`);
}

// `forget`: the page starts without the note that the shop has accounts, as on
// the first start after an update, so the card waits for the database.
async function cardOnce(bin, profile, forget = false) {
  const init = forget ? `localStorage.removeItem('zav_has_accounts'); (${cardWatch})();` : cardWatch;
  const shop = await openShop({ bin, profile, init });
  await shop.page.waitForFunction(() => window.__cardAt, null, { timeout: 0 });
  const ms = await shop.page.evaluate(() => window.__cardAt);
  await shop.page.waitForFunction(() => window.zavBoot?.listsReady !== false, null, { timeout: 0 });
  await shop.close();
  return ms;
}

// Each round a newly started browser on the big profile, then on the empty
// one, alternating so that a slow spell on the machine falls on both.
async function signInCard(bin, bigProfile, emptyProfile, rounds = 5) {
  await withOwner(bin, bigProfile);
  await withOwner(bin, emptyProfile);
  const big = [];
  const empty = [];
  for (let i = 0; i < rounds; i += 1) {
    big.push(await cardOnce(bin, bigProfile));
    empty.push(await cardOnce(bin, emptyProfile));
  }
  const unnoted = [];
  for (let i = 0; i < 3; i += 1) unnoted.push(await cardOnce(bin, bigProfile, true));
  return { bigMs: median(big), emptyMs: median(empty), big, empty, unnotedMs: median(unnoted) };
}

async function saleCommit(page, rounds = 20) {
  return page.evaluate(
    async ({ rounds, DB }) => {
      const db = await new Promise((ok, no) => {
        const r = indexedDB.open(DB);
        r.onsuccess = () => ok(r.result);
        r.onerror = () => no(r.error);
      });
      // The slim invoice copies, where the database keeps them, are records a sale writes too.
      const SLIM = 'sales_slim';
      const slim = db.objectStoreNames.contains(SLIM);
      const STORES = ['products', 'sales', 'customers', 'inventory_logs', 'drafts', ...(slim ? [SLIM] : [])];
      const products = await window.dbTx('products', 'readonly', (s) => s.count());
      const done = (tx) =>
        new Promise((resolve, reject) => {
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
          tx.onabort = () => reject(tx.error);
        });
      const addDraft = () =>
        window.dbTx('drafts', 'readwrite', (s) => s.add({ date: new Date().toISOString(), items: [] }));
      const ids = (r) => Array.from({ length: 20 }, (_, i) => 1 + ((r * 997 + i * 2503) % products));
      const sale = (productIds, customerId) => ({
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
      // One stock-log entry per line, as the commit of an edited sale writes them.
      const logs = (productIds) =>
        productIds.map((id) => ({
          date: new Date().toISOString(),
          type: 'ADJUST_EDIT',
          product: `P${id}`,
          productId: id,
          qtyChange: -14,
          supplier: 'N/A',
          cost: 0,
          expiry: null,
          note: 'Stock adjustment from editing Invoice ZAV-x',
          branch: 'Main Branch',
          user: 'owner',
        }));
      const app = [];
      const base = [];
      for (let r = 0; r < rounds; r += 1) {
        const customerId = 1 + (r % 1000);
        let draftId = await addDraft();
        const productIds = ids(r);
        const record = sale(productIds, customerId);
        let t = performance.now();
        await window.zavCommitSale({
          saleRecord: record,
          editingId: null,
          originalInvoice: null,
          stockDeltas: productIds.map((id) => [id, 14]),
          editLogs: logs(productIds),
          draftId,
          paymentMethod: 'Credit',
          creditAdded: record.creditAdded,
          tenderedAmount: 1000,
          totalPayable: record.totalPayable,
        });
        app.push(performance.now() - t);
        // The same records written by one bare transaction, nothing read first.
        draftId = await addDraft();
        const written = await Promise.all(
          productIds.map((id) => window.dbTx('products', 'readonly', (s) => s.get(id))),
        );
        const cust = await window.dbTx('customers', 'readonly', (s) => s.get(customerId));
        const record2 = sale(productIds, customerId);
        t = performance.now();
        const tx = db.transaction(STORES, 'readwrite');
        for (const p of written) {
          p.stock -= 14;
          p.batches[0].qty -= 14;
          tx.objectStore('products').put(p);
        }
        const copy = slim ? window.zavSlimSale(record2) : null;
        const added = tx.objectStore('sales').add(record2);
        if (copy) added.onsuccess = () => tx.objectStore(SLIM).put({ ...copy, id: added.result });
        for (const entry of logs(productIds)) tx.objectStore('inventory_logs').add(entry);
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
      db.close();
      const med = (xs) => [...xs].sort((x, y) => x - y)[Math.floor(xs.length / 2)];
      return { appMs: med(app), bareMs: med(base) };
    },
    { rounds, DB: DB_NAME },
  );
}

const results = {};
for (const v of variants) {
  const t0 = Date.now();
  const shop = await openShop({ bin: v.bin, profile: v.profile });
  const openSeconds = (Date.now() - t0) / 1000;
  const stats = await statistics(shop.page);
  const commit = await saleCommit(shop.page);
  await shop.close();
  const emptyDir = mkdtempSync(join(tmpdir(), 'zav-empty-shop-'));
  const card = await signInCard(v.bin, v.profile, emptyDir);
  rmSync(emptyDir, { recursive: true, force: true });
  results[v.name] = { openSeconds, stats, signIn: card, commit };
  console.log(`\n== ${v.name} (${v.bin}); first open ${openSeconds.toFixed(1)} s`);
  for (const s of stats) {
    console.log(
      `statistics ${s.name} (${s.invoices.toLocaleString('en')} invoices in range): ${s.appMs.toFixed(0)} ms, ` +
        `bare getAll read ${s.bareMs.toFixed(0)} ms, ratio ${(s.appMs / s.bareMs).toFixed(2)}x, heap +${s.heapMB.toFixed(0)} MB`,
    );
  }
  const ms = (xs) => xs.map((t) => t.toFixed(0)).join(', ');
  console.log(
    `sign-in card: big shop ${card.bigMs.toFixed(0)} ms [${ms(card.big)}], empty ${card.emptyMs.toFixed(0)} ms ` +
      `[${ms(card.empty)}], ratio ${(card.bigMs / card.emptyMs).toFixed(2)}x; big shop without the accounts ` +
      `note (card after the database opens) ${card.unnotedMs.toFixed(0)} ms`,
  );
  console.log(
    `20-line sale commit: ${commit.appMs.toFixed(1)} ms, bare transaction ${commit.bareMs.toFixed(1)} ms, ratio ${(commit.appMs / commit.bareMs).toFixed(2)}x`,
  );
}
const names = Object.keys(results);
if (names.length === 2) {
  const [a, b] = names.map((n) => results[n]);
  console.log(`\n== ${names[1]} against ${names[0]} (time ratio, lower is better)`);
  a.stats.forEach((s, i) => {
    const same = JSON.stringify(s.figures) === JSON.stringify(b.stats[i].figures);
    console.log(
      `statistics ${s.name}: ${(b.stats[i].appMs / s.appMs).toFixed(3)}x; heap ${s.heapMB.toFixed(0)} -> ${b.stats[i].heapMB.toFixed(0)} MB; same figures: ${same}`,
    );
  });
  console.log(`sign-in card, big shop: ${(b.signIn.bigMs / a.signIn.bigMs).toFixed(3)}x`);
  console.log(`20-line sale commit: ${(b.commit.appMs / a.commit.appMs).toFixed(3)}x`);
}
console.log(JSON.stringify(results));
