// A version 12 database of a few thousand invoices upgraded while the page
// watches: the loader counts the invoices through, no sign-in card is up
// before the upgrade ends, and every invoice has its slim copy afterwards.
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

test('the upgrade shows how far it is, and the sign-in card only once it is done', async () => {
  const page = await newPage(browser);
  // An empty page of the origin writes the old database before the application ever opens it.
  const blank = new URL('blank.html', host.url).href;
  await page.route(blank, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>-</title>' }),
  );
  await page.goto(blank);
  await page.evaluate(writeVersion12, INVOICES);
  await page.addInitScript(watchLoader);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot?.phase === 'signed-out');

  const lines = await page.evaluate(() => window.__loaderLines);
  const upgrade = lines.filter(([text]) => text.startsWith('Preparing invoices'));
  const counted = upgrade.map(([text]) => text).filter((text) => /\d of /.test(text));
  assert.ok(counted.includes('Preparing invoices: 2,000 of 5,000'), counted.join(' / '));
  assert.equal(counted.at(-1), 'Preparing invoices: 5,000 of 5,000');
  assert.deepEqual(
    upgrade.filter(([, card]) => card),
    [],
    'no sign-in card while the upgrade runs',
  );
  assert.equal(await page.locator('#login-overlay.open').count(), 1, 'the card comes once it is done');
  const copies = await page.evaluate(() => window.dbTx('sales_slim', 'readonly', (s) => s.count()));
  assert.equal(copies, INVOICES);
  await page.context().close();
});
