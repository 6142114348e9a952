// A profile known to hold accounts gets the sign-in card before its database
// has opened (years of data make the open take seconds); a sign-in pressed at
// once waits for the database and gives a working POS.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { createOwner, OWNER, saleSettled, signedIn } from '../support/app-page.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const OPEN_DELAY_MS = 1500;
const BARCODE = '8900000000042';

// The page's database open completes OPEN_DELAY_MS late, as on a big
// database; each frame notes whether the card is up and the open is done.
function slowOpen(delay) {
  window.__opened = false;
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const req = open.apply(this, args);
    let handler = null;
    Object.defineProperty(req, 'onsuccess', {
      configurable: true,
      get: () => handler,
      set(fn) {
        handler = fn;
      },
    });
    req.addEventListener('success', (e) =>
      setTimeout(() => {
        window.__opened = true;
        handler?.call(req, e);
      }, delay),
    );
    return req;
  };
  const look = () => {
    const overlay = document.getElementById('login-overlay');
    if (overlay?.classList.contains('open') && document.getElementById('login-username')?.offsetParent) {
      window.__atCard = { opened: window.__opened, phase: window.zavBoot?.phase };
      return;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// A shop with its owner and one product; the next load opens slowly.
async function shopPage() {
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await createOwner(page);
  await page.evaluate(
    (barcode) =>
      window.dbTx('products', 'readwrite', (s) =>
        s.put({
          id: 42,
          name: 'Tea 500g',
          category: 'Drinks',
          barcode,
          barcodes: [barcode],
          piecesPerCarton: 12,
          costPrice: 80,
          basePricePiece: 100,
          desiredPriceCarton: 1200,
          desiredPricePiece: 100,
          minStock: 5,
          stock: 50,
          batches: [{ qty: 50, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }],
        }),
      ),
    BARCODE,
  );
  await page.addInitScript(slowOpen, OPEN_DELAY_MS);
  await page.evaluate(() => sessionStorage.clear());
  return page;
}

async function signInWithKeys(page) {
  await page.fill('#login-username', OWNER.username);
  await page.fill('#login-password', OWNER.password);
  await page.press('#login-password', 'Enter');
}

describe('the sign-in card before the database opens', () => {
  test('is up before the open completes; signing in at once sells, and a reload keeps the session', async () => {
    const page = await shopPage();
    await page.reload();
    await page.waitForFunction(() => window.__atCard);
    assert.deepEqual(await page.evaluate(() => window.__atCard), { opened: false, phase: 'loading' });

    await signInWithKeys(page);
    assert.equal(await page.evaluate(() => window.__opened), false, 'pressed before the database opened');
    await signedIn(page);
    await page.locator('#view-pos').waitFor();
    await page.fill('#pos-search', BARCODE);
    await page.press('#pos-search', 'Enter');
    await page.locator('.cart-item', { hasText: 'Tea 500g' }).waitFor();
    await page.click('#btn-complete-sale');
    await saleSettled(page);
    const sales = await page.evaluate(() => window.dbTx('sales', 'readonly', (s) => s.getAll()));
    assert.deepEqual(
      sales.map((s) => [s.items[0].product.name, s.paymentMethod]),
      [['Tea 500g', 'Cash']],
    );

    // Signed in: a reload restores the session and never shows the card.
    await page.reload();
    await signedIn(page);
    assert.equal(await page.evaluate(() => window.__atCard), undefined);
    assert.equal(await page.evaluate(() => window.currentUser.username), OWNER.username);
    await page.close();
  });

  test('without the note (storage cleared) the card waits for the database as before', async () => {
    const page = await shopPage();
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await page.waitForFunction(() => window.__atCard);
    assert.deepEqual(await page.evaluate(() => window.__atCard), { opened: true, phase: 'signed-out' });
    await signInWithKeys(page);
    await signedIn(page);
    await page.close();
  });

  test('a failing start-up takes the early card away, alerts, and signs nobody in', async () => {
    const page = await shopPage();
    await page.addInitScript(() => {
      window.__alerts = [];
      Object.defineProperty(window, 'alert', {
        configurable: true,
        get: () => (m) => window.__alerts.push(String(m)),
        set() {},
      });
      const getAll = IDBObjectStore.prototype.getAll;
      IDBObjectStore.prototype.getAll = function (...args) {
        if (this.name === 'branches') throw new Error('branches store unreadable');
        return getAll.apply(this, args);
      };
    });
    await page.reload();
    await page.waitForFunction(() => window.__atCard);
    await signInWithKeys(page); // waits at the gate, then is dropped
    await page.waitForFunction(
      () => window.zavBoot.phase === 'failed' && !document.getElementById('auth-form').dataset.busy,
    );
    const s = await page.evaluate(() => ({
      card: document.getElementById('login-overlay').classList.contains('open'),
      signIn: window.zavBoot.signInShown,
      alerts: window.__alerts,
      user: window.currentUser,
      session: sessionStorage.getItem('zav_session'),
    }));
    assert.deepEqual(s, {
      card: false,
      signIn: false,
      alerts: ['System initialization failed. Check console.'],
      user: null,
      session: null,
    });
    await page.close();
  });
});
