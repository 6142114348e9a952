// How long the shared lists (products, customers, ...) take behind the
// sign-in card in Chromium, on the seeded shop of shop.mjs against an empty
// shop, in the same run: from the start of the page to its card, and to the
// lists being ready. The bare baseline reads the same stores with one getAll
// each, in parallel, as a fresh page would. Each variant is a host binary,
// a seeded profile and an empty one; the owner is created on a shop without
// accounts and signed out again, so each start shows a sign-in card:
//   node bench/signin-lists.bench.mjs [--rounds N] NAME=HOST_BIN:SEEDED_PROFILE:EMPTY_PROFILE ...
import { openShop, signIn } from './shop.mjs';

// The owner created on a shop without accounts (the version notice counted
// as seen, so nothing covers the header), then signed out again.
async function ownerSignedOut(page) {
  await page.evaluate(() => localStorage.setItem('zav_seen_app_version', window.APP_VERSION));
  await signIn(page);
  await page.evaluate(() => document.getElementById('logout-btn').click());
  await page.waitForFunction(() => document.getElementById('red-warning-modal')?.classList.contains('show'));
  await page.evaluate(() => document.getElementById('rw-proceed').click());
  await page.waitForFunction(
    () => window.zavBoot?.phase === 'signed-out' && document.getElementById('login-username')?.offsetParent,
  );
}

const args = process.argv.slice(2);
const at = args.indexOf('--rounds');
const rounds = at >= 0 ? Number(args.splice(at, 2)[1]) : 7;
const variants = args.map((arg) => {
  const [name, rest] = arg.split('=');
  const [bin, seeded, empty] = rest.split(':');
  return { name, bin, seeded, empty };
});
if (!variants.length || variants.some((v) => !v.empty)) {
  console.error('usage: node bench/signin-lists.bench.mjs [--rounds N] NAME=HOST_BIN:SEEDED_PROFILE:EMPTY_PROFILE ...');
  process.exit(2);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// In the page before the application: when the card is up and when the lists
// are ready, polled every millisecond (the browser's timer floor).
function watch() {
  const timer = setInterval(() => {
    const boot = window.zavBoot;
    if (boot?.phase === 'signed-out' && window.cardAt === undefined) window.cardAt = performance.now();
    if (boot?.listsReady) {
      window.listsAt = performance.now();
      clearInterval(timer);
    }
  }, 1);
}

// The same stores read bare on a connection of its own.
function bareRead() {
  const stores = ['products', 'customers', 'suppliers', 'lto', 'archived_summaries', 'settings'];
  return new Promise((ok, no) => {
    const t0 = performance.now();
    const open = indexedDB.open('ZAV_Enterprises_DB_v7');
    open.onerror = () => no(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(stores, 'readonly');
      let n = 0;
      for (const s of stores) {
        const r = tx.objectStore(s).getAll();
        r.onsuccess = () => {
          n += r.result.length;
        };
      }
      tx.oncomplete = () => {
        db.close();
        ok({ ms: performance.now() - t0, records: n });
      };
      tx.onerror = () => no(tx.error);
    };
  });
}

async function measure(bin, profile) {
  const shop = await openShop({ bin, profile, init: watch });
  try {
    const { page } = shop;
    if (!(await page.evaluate(() => localStorage.getItem('zav_has_accounts')))) {
      await ownerSignedOut(page);
    }
    const card = [];
    const lists = [];
    const bare = [];
    let records = 0;
    for (let i = 0; i < rounds; i += 1) {
      await page.reload();
      await page.waitForFunction(() => window.listsAt !== undefined, null, { timeout: 0 });
      const t = await page.evaluate(() => ({ card: window.cardAt, lists: window.listsAt }));
      card.push(t.card);
      lists.push(t.lists);
      const b = await page.evaluate(bareRead);
      bare.push(b.ms);
      records = b.records;
    }
    return { card: median(card), lists: median(lists), bare: median(bare), records };
  } finally {
    await shop.close();
  }
}

for (const v of variants) {
  const big = await measure(v.bin, v.seeded);
  const empty = await measure(v.bin, v.empty);
  const ms = (x) => `${x.toFixed(0)} ms`;
  console.log(
    `${v.name}: lists ready ${ms(big.lists)} (empty shop ${ms(empty.lists)}, ${(big.lists / empty.lists).toFixed(2)}x; ` +
      `bare read of ${big.records.toLocaleString('en')} records ${ms(big.bare)}); card ${ms(big.card)} (empty ${ms(empty.card)})`,
  );
}
