// Older databases of a few thousand invoices upgraded while the page
// watches: the loader says what it prepares (counting the invoices through
// where it walks them), no sign-in card is up before the upgrade ends, and
// every invoice is kept, with its slim copy.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

const INVOICES = 5000;

// The stores and indexes version 12 had; every third invoice still owes.
async function writeVersion12(count) {
  const STORES = [
    'products',
    'customers',
    'suppliers',
    'sales',
    'inventory_logs',
    'lto',
    'settings',
    'users',
    'trash',
    'drafts',
    'archived_summaries',
    'credit_notes',
    'branches',
    'business_names',
  ];
  const INDEXES = {
    sales: ['date', 'customerId', 'paymentMethod', 'payDays', 'owing'],
    inventory_logs: ['date', 'productId'],
    credit_notes: ['date', 'customerId', 'originalInvoiceId'],
  };
  await new Promise((resolve, reject) => {
    const open = indexedDB.open('ZAV_Enterprises_DB_v7', 12);
    open.onupgradeneeded = () => {
      const db = open.result;
      for (const name of STORES) {
        const store = db.createObjectStore(name, { keyPath: 'id', autoIncrement: name !== 'settings' });
        for (const index of INDEXES[name] || []) store.createIndex(index, index);
      }
      const sales = open.transaction.objectStore('sales');
      for (let id = 1; id <= count; id += 1) {
        const owes = id % 3 === 0;
        sales.put({
          id,
          date: new Date(Date.UTC(2024, 0, 1) + id * 3600000).toISOString(),
          customerId: owes ? 7 : null,
          paymentMethod: owes ? 'Credit' : 'Cash',
          status: owes ? 'Unpaid / Partial' : 'Paid',
          totalPayable: 100,
          creditAdded: owes ? 100 : 0,
          items: [],
        });
      }
    };
    open.onsuccess = () => {
      open.result.close();
      resolve();
    };
    open.onerror = () => reject(open.error);
  });
  // An owner of this profile signed in before: the card would come at once.
  localStorage.setItem('zav_has_accounts', '1');
}

// Before the application runs: notes each loader line and whether the sign-in card was up with it.
function watchLoader() {
  window.__loaderLines = [];
  const note = () => {
    const text = document.getElementById('loader-text')?.textContent;
    const shown = document.getElementById('loader')?.classList.contains('show');
    const card = document.getElementById('login-overlay')?.classList.contains('open');
    const last = window.__loaderLines.at(-1);
    if (text && shown && (!last || last[0] !== text || last[1] !== card)) window.__loaderLines.push([text, card]);
  };
  new MutationObserver(note).observe(document, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
  });
}

// Opens the application over the old database `write(count)` leaves; the loader's lines it showed meanwhile.
async function upgradeWatched(write, count) {
  const page = await newPage(browser);
  // An empty page of the origin writes the old database before the application ever opens it.
  const blank = new URL('blank.html', host.url).href;
  await page.route(blank, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>-</title>' }),
  );
  await page.goto(blank);
  await page.evaluate(write, count);
  await page.addInitScript(watchLoader);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot?.phase === 'signed-out');
  const lines = await page.evaluate(() => window.__loaderLines);
  return { page, upgrade: lines.filter(([text]) => text.startsWith('Preparing invoices')) };
}

const countOf = (page, store) => page.evaluate((s) => window.dbTx(s, 'readonly', (st) => st.count()), store);

test('the upgrade shows how far it is, and the sign-in card only once it is done', async () => {
  const { page, upgrade } = await upgradeWatched(writeVersion12, INVOICES);
  const counted = upgrade.map(([text]) => text).filter((text) => /\d of /.test(text));
  assert.ok(counted.includes('Preparing invoices: 2,000 of 5,000'), counted.join(' / '));
  assert.equal(counted.at(-1), 'Preparing invoices: 5,000 of 5,000');
  assert.deepEqual(
    upgrade.filter(([, card]) => card),
    [],
    'no sign-in card while the upgrade runs',
  );
  assert.equal(await page.locator('#login-overlay.open').count(), 1, 'the card comes once it is done');
  assert.equal(await countOf(page, 'sales_slim'), INVOICES);
  await page.context().close();
});

// The stores version 17 had that matter here (the upgrade makes the rest);
// every third invoice owes, customer 7's number kept as text on some.
async function writeVersion17(count) {
  await new Promise((resolve, reject) => {
    const open = indexedDB.open('ZAV_Enterprises_DB_v7', 17);
    open.onupgradeneeded = () => {
      const db = open.result;
      const sales = db.createObjectStore('sales', { keyPath: 'id', autoIncrement: true });
      for (const index of ['date', 'customerId', 'paymentMethod', 'selfOrderId']) sales.createIndex(index, index);
      sales.createIndex('statKeys', 'statKeys', { multiEntry: true });
      const slim = db.createObjectStore('sales_slim', { keyPath: 'id' });
      slim.createIndex('date', 'date');
      slim.createIndex('statKeys', 'statKeys', { multiEntry: true });
      for (let id = 1; id <= count; id += 1) {
        const owes = id % 3 === 0;
        const invoice = {
          id,
          date: new Date(Date.UTC(2024, 0, 1) + id * 3600000).toISOString(),
          customerId: owes ? (id % 2 ? '7' : 7) : null,
          paymentMethod: owes ? 'Credit' : 'Cash',
          status: owes ? 'Unpaid / Partial' : 'Paid',
          totalPayable: 100,
          creditAdded: owes ? 100 : 0,
          ...(owes ? { statKeys: [1] } : {}),
        };
        sales.put({ ...invoice, items: [] });
        slim.put({ ...invoice, lite: [] });
      }
    };
    open.onsuccess = () => {
      open.result.close();
      resolve();
    };
    open.onerror = () => reject(open.error);
  });
  localStorage.setItem('zav_has_accounts', '1');
}

test('the upgrade from version 17 keeps every invoice and says what it prepares', async () => {
  const count = 3000;
  const { page, upgrade } = await upgradeWatched(writeVersion17, count);
  assert.deepEqual(
    upgrade.map(([text, card]) => [text, card]),
    [['Preparing invoices...', false]],
  );
  assert.deepEqual([await countOf(page, 'sales'), await countOf(page, 'sales_slim')], [count, count]);
  const owedBy7 = await page.evaluate(async () => {
    const count = (key) =>
      window.dbTx('sales_slim', 'readonly', (s) =>
        s.index('customer_credit').count(IDBKeyRange.bound([key, 0], [key, []], true, false)),
      );
    return (await count(7)) + (await count('7'));
  });
  assert.equal(owedBy7, count / 3, "customer 7's owing invoices are found by customer");
  await page.context().close();
});
