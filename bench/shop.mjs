// The seeded shop every benchmark runs on: 50,000 products, 1,000 customers
// and 1,000,000 invoices (at least 900 a day, all within the last 330 days so
// that the background archive, which keeps at most 12 months, leaves the shop
// as seeded; product snapshots in every line, one in three on credit, most
// credit settled by side payments within 90 days, about 2% of invoices still
// owing), kept in a persistent Chromium profile so that it is built once and
// reused.
//   node bench/shop.mjs PROFILE_DIR [HOST_BIN] [invoices] [products]
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { findChromium } from '../test/support/browser.js';

const ROOT = fileURLToPath(new URL('../', import.meta.url));
export const DEFAULT_BIN = join(ROOT, 'build/host/zav-pos');
// The origin must stay the same from run to run, or the profile's database is not found.
export const SHOP_PORT = Number(process.env.ZAV_SHOP_PORT) || 17593;

/**
 * The host in browser mode on SHOP_PORT and Chromium on `profile`, the
 * application loaded and at its sign-in card (`init` runs in the page
 * before the application). `close()` ends both.
 */
export async function openShop({ bin = DEFAULT_BIN, profile, port = SHOP_PORT, init = null }) {
  const home = join(profile, 'home');
  mkdirSync(home, { recursive: true });
  const host = spawn(bin, ['--serve', '--port', String(port)], {
    env: {
      ...process.env,
      HOME: home,
      XDG_CONFIG_HOME: join(home, '.config'),
      XDG_DATA_HOME: join(home, '.local/share'),
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`host did not start:\n${out}`)), 15000);
    const seen = (c) => {
      out += c;
      const m = /serving on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    host.stdout.on('data', seen);
    host.stderr.on('data', seen);
    host.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`host exited ${code}:\n${out}`));
    });
  });
  // waitForFunction evaluates strings in the page, which its content policy forbids.
  const context = await chromium.launchPersistentContext(join(profile, 'chromium'), {
    executablePath: findChromium(),
    headless: true,
    // Playwright's waits evaluate their predicate: the page's policy forbids that.
    bypassCSP: true,
    args: [
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-sync',
      '--enable-precise-memory-info',
      '--js-flags=--expose-gc',
    ],
  });
  if (init) await context.addInitScript(init);
  // A fresh tab: whatever the profile restores from its last session goes.
  const page = await context.newPage();
  for (const old of context.pages()) if (old !== page) await old.close();
  page.setDefaultTimeout(0);
  await page.goto(url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out', null, { timeout: 0 });
  return {
    page,
    url,
    context,
    async close() {
      await context.close();
      host.kill('SIGTERM');
      await new Promise((r) => {
        host.once('exit', r);
        setTimeout(r, 3000);
      });
      // The next browser on this profile would hand over to a lingering one and close.
      for (let i = 0; i < 100 && existsSync(join(profile, 'chromium', 'SingletonLock')); i += 1) {
        await new Promise((r) => {
          setTimeout(r, 100);
        });
      }
    },
  };
}

export const OWNER = { username: 'owner', password: 'owner-pass' };

/**
 * Signs the owner in on the open shop's card; on a shop without accounts it
 * creates the owner through the first-account card first.
 */
export async function signIn(page) {
  await page.locator('#auth-panel-create:visible, #login-username:visible').first().waitFor();
  if (await page.locator('#create-username').isVisible()) {
    await page.fill('#create-username', OWNER.username);
    await page.fill('#create-password', OWNER.password);
    await page.fill('#create-confirm-password', OWNER.password);
    await page.press('#create-confirm-password', 'Enter');
    await page.locator('#backup-pass-modal.open').waitFor();
    await page.check('#backup-pass-confirm');
    await page.click('#backup-pass-modal .auth-primary');
  } else {
    await page.fill('#login-username', OWNER.username);
    await page.fill('#login-password', OWNER.password);
    await page.press('#login-password', 'Enter');
  }
  await page.waitForFunction(() => window.zavBoot.phase === 'signed-in', null, { timeout: 0 });
}

/** Signs out through the header's button; resolves at the sign-in card again. */
export async function signOut(page) {
  await page.click('#logout-btn');
  await page.click('#rw-proceed');
  await page.waitForFunction(
    () => window.zavBoot?.phase === 'signed-out' && document.getElementById('login-username')?.offsetParent,
    null,
    { timeout: 0 },
  );
}

/** Fills the open shop's database unless it already holds the invoices; returns the counts. */
export async function seedShop(page, { invoices = 1_000_000, products = 50_000, customers = 1000 } = {}) {
  return page.evaluate(
    async ({ invoices, products, customers }) => {
      const count = (store) => window.dbTx(store, 'readonly', (s) => s.count());
      if ((await count('sales')) >= invoices)
        return { sales: await count('sales'), products: await count('products'), seeded: false };
      let seed = 12345;
      const rnd = () => {
        seed = (seed * 48271) % 2147483647;
        return seed / 2147483647;
      };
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
      const product = (id) => ({
        id,
        name: `${brands[id % 6]} ${words[id % 12]} ${id % 7 === 0 ? 'Large' : 'Pack'} ${id}`,
        barcode: String(890000000000 + id),
        barcodes: [String(890000000000 + id)],
        sku: `SKU-${id}`,
        brand: brands[id % 6],
        category: words[id % 12],
        piecesPerCarton: 12,
        basePricePiece: 50 + (id % 40),
        desiredPricePiece: 50 + (id % 40),
        desiredPriceCarton: 12 * (50 + (id % 40)),
        costPrice: 40,
        stock: 1_000_000,
        minStock: 5,
        batches: [{ qty: 1_000_000, expiry: null, addedAt: '2023-01-01T00:00:00.000Z' }],
      });
      const put = (store, records) =>
        window.dbTx(store, 'readwrite', (s) => {
          for (const r of records) s.put(r);
        });
      const range = (from, to, make) => Array.from({ length: to - from + 1 }, (_, i) => make(from + i));
      for (let s = 1; s <= products; s += 5000) await put('products', range(s, Math.min(products, s + 4999), product));
      await put(
        'customers',
        range(1, customers, (id) => ({
          id,
          name: `Customer ${id}`,
          outletName: `Outlet ${id}`,
          balance: 0,
          creditLimit: 0,
          totalTrades: 0,
          creditLedger: [],
          creditAdjustments: [],
        })),
      );
      const DAY = 86400000;
      const end = Date.now();
      const perDay = Math.max(900, Math.ceil(invoices / 330));
      const spacing = Math.floor((16 * 3600000) / perDay); // a day's invoices from 06:00 to 22:00
      const firstDay = Math.floor(end / DAY) - Math.ceil(invoices / perDay) + 1;
      const day = (t) => new Date(t).toISOString().slice(0, 10);
      const invoice = (id) => {
        const t = Math.min(
          end - 1000,
          (firstDay + Math.floor((id - 1) / perDay)) * DAY + 6 * 3600000 + ((id - 1) % perDay) * spacing,
        );
        const lines = range(1, 1 + Math.floor(rnd() * 4), () => {
          const p = product(1 + Math.floor(rnd() * products));
          return { product: p, ctn: Math.floor(rnd() * 2), pcs: 1 + Math.floor(rnd() * 6) };
        });
        const total = lines.reduce((s, l) => s + (l.ctn * 12 + l.pcs) * l.product.basePricePiece, 0);
        const credit = id % 3 === 0;
        const inv = {
          id,
          date: new Date(t).toISOString(),
          branch: 'Main Branch',
          items: lines,
          totalPayable: total,
          profit: Math.round(total * 0.2 * 100) / 100,
          taxAmount: 0,
          taxMode: 'disabled',
          ltoDiscount: 0,
          cashDiscount: 0,
          wholesaleDiscount: 0,
          specialDiscount: 0,
          customerId: credit ? 1 + (id % customers) : null,
          paymentMethod: credit ? 'Credit' : id % 3 === 1 ? 'Cash' : 'Digital',
          tenderedAmount: total,
          tenderedMethod: 'Cash',
          creditAdded: 0,
          originalCreditAdded: 0,
          status: 'Paid',
          isReversed: false,
          sidePayments: [],
          freePiecesApplied: [],
          userName: 'owner',
          saleType: 'Sale at Store',
          priceMode: 'NORMAL',
        };
        if (credit) {
          const paid = Math.round(total * 0.2);
          let owed = total - paid;
          inv.tenderedAmount = paid;
          inv.originalCreditAdded = owed;
          const stillOwes = rnd() < 0.06; // 6% of credit: about 2% of all invoices
          const parts = 1 + Math.floor(rnd() * 2);
          for (let k = 0; k < parts && owed > 0; k += 1) {
            const when = t + (1 + Math.floor(rnd() * 90)) * DAY;
            if (when > end) break;
            const amount = stillOwes || k < parts - 1 ? Math.round(owed / 2) : owed;
            inv.sidePayments.push({
              paymentId: `P${id}-${k}`,
              date: day(when),
              amount,
              method: rnd() < 0.7 ? 'Cash' : 'Digital',
              note: '',
              receivedBy: 'owner',
              recordedAt: new Date(when).toISOString(),
            });
            inv.tenderedAmount += amount;
            owed -= amount;
          }
          inv.creditAdded = owed;
          inv.status = owed > 0 ? 'Unpaid / Partial' : 'Paid';
        }
        return inv;
      };
      for (let s = 1; s <= invoices; s += 5000) await put('sales', range(s, Math.min(invoices, s + 4999), invoice));
      return { sales: await count('sales'), products: await count('products'), seeded: true };
    },
    { invoices, products, customers },
  );
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [profile, bin = DEFAULT_BIN, invoices, products] = process.argv.slice(2);
  if (!profile) {
    console.error('usage: node bench/shop.mjs PROFILE_DIR [HOST_BIN] [invoices] [products]');
    process.exit(2);
  }
  const t0 = Date.now();
  const shop = await openShop({ bin, profile });
  const got = await seedShop(shop.page, {
    invoices: Number(invoices) || undefined,
    products: Number(products) || undefined,
  });
  console.log(JSON.stringify({ ...got, seconds: Math.round((Date.now() - t0) / 1000) }));
  await shop.close();
}
