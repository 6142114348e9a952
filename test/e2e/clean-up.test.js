// Clean Up Old Data through the System Storage screen in a real browser: a
// seeded shop loses its invoices and keeps customers, products, balances,
// stock and the invoice numbering; cancelled at the typed word, nothing is
// deleted and live recovery carries on saving.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import {
  OWNER,
  allRecords,
  openAsNewOwner,
  openStorage,
  putRecords,
  sellOnPos,
  signedIn,
} from '../support/app-page.js';
import { TEA } from '../support/catalog.js';
import { eventually, folderJson, recoveryDir } from '../support/recovery-folder.js';

// Each test has a host of its own: live recovery's folder is the host's.
let browser;
const hosts = [];
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  for (const h of hosts) await h.stop();
});

const CUSTOMERS = [
  { id: 5, name: 'Corner Shop', balance: 1250.75, creditLedger: [] },
  { id: 6, name: 'Kiosk', balance: 0, creditLedger: [] },
];
const SUPPLIERS = [{ id: 3, name: 'Karim Traders', balance: 400 }];
// Invoices 1 to 120, the newest the highest key the clean-up must number after.
const SALES = Array.from({ length: 120 }, (_, i) => ({
  id: i + 1,
  date: new Date(Date.UTC(2025, 0, 1 + i)).toISOString(),
  customerId: i % 2 ? 5 : 6,
  paymentMethod: i % 2 ? 'Credit' : 'Cash',
  totalPayable: 100 + i,
  items: [{ product: { id: 1, name: 'Tea' }, ctn: 0, pcs: 1 }],
}));
const LOGS = [{ id: 1, productId: 1, type: 'restock', qty: 60, date: '2025-01-01T08:00:00.000Z' }];

async function seededShop() {
  const host = await startServe();
  hosts.push(host);
  const page = await newPage(browser, { acceptDownloads: true });
  page.home = host.home;
  await openAsNewOwner(page, host.url);
  await putRecords(page, {
    products: [TEA],
    customers: CUSTOMERS,
    suppliers: SUPPLIERS,
    sales: SALES,
    inventory_logs: LOGS,
  });
  await page.evaluate(() => window.renderPOS());
  return page;
}

const kept = async (page) => ({
  customers: await allRecords(page, 'customers'),
  products: await allRecords(page, 'products'),
  suppliers: await allRecords(page, 'suppliers'),
});

// Up to the final confirmation: invoices only, the identity check, the safety backup.
async function upToFinalStep(page) {
  await openStorage(page, 'backup');
  await page.click('#zav-clean-btn');
  const dialog = page.locator('#zav-clean-overlay[data-step="choose"]');
  await dialog.waitFor();
  assert.equal(await page.isDisabled('#zav-clean-opt-drafts'), true, 'an empty store cannot be ticked');
  await page.uncheck('#zav-clean-opt-inventory_logs');
  await dialog.getByRole('button', { name: 'Continue' }).click();
  await page.locator('#zav-clean-overlay[data-step="auth"]').waitFor();
  await page.fill('#zav-clean-user', OWNER.username);
  await page.fill('#zav-clean-pass', 'not-it');
  await page.press('#zav-clean-pass', 'Enter');
  await page.locator('#zav-clean-auth-msg', { hasText: 'Wrong username or password (2 attempts left).' }).waitFor();
  const download = page.waitForEvent('download');
  await page.fill('#zav-clean-pass', OWNER.password);
  await page.press('#zav-clean-pass', 'Enter');
  const file = await download;
  assert.match(file.suggestedFilename(), /^ZAV_ENTERPRISES_BACKUP_\d{4}-\d{2}-\d{2}\.json$/);
  const final = page.locator('#zav-clean-overlay[data-step="confirm"]');
  await final.waitFor();
  await final.getByText('✔ Backup file checked: all records match.').waitFor();
  return final;
}

test('a clean-up of invoices keeps customers, products, balances, stock and the next invoice number', async () => {
  const page = await seededShop();
  const before = await kept(page);
  const final = await upToFinalStep(page);
  await final.getByText('Invoices: 120').waitFor();
  await page.check('#zav-clean-ack');
  await page.fill('#zav-clean-word', ' CLEAN ');
  await page.click('#zav-clean-go');
  const result = page.locator('#zav-clean-overlay[data-step="complete"]');
  await result.getByText('Customers, products, balances and stock are exactly as before.').waitFor();
  assert.match(await result.innerText(), /Invoices removed\s*120 → 0 ✔/);
  await Promise.all([page.waitForEvent('load'), page.click('#zav-clean-ok')]);
  await signedIn(page);

  assert.deepEqual(await allRecords(page, 'sales'), []);
  assert.equal((await allRecords(page, 'inventory_logs')).length, 1, 'stock logs were not chosen');
  assert.deepEqual(await kept(page), before);
  await sellOnPos(page, TEA, 2, 'Cash');
  const [sale] = await allRecords(page, 'sales');
  assert.equal(sale.id, 121, 'numbering continues after the highest removed invoice');
  await page.context().close();
});

test('cancelled at the typed word: nothing deleted, and live recovery goes on saving', async () => {
  const page = await seededShop();
  const final = await upToFinalStep(page);
  await page.check('#zav-clean-ack');
  await page.fill('#zav-clean-word', 'clean');
  assert.equal(await page.isDisabled('#zav-clean-go'), true, 'the word is in capitals');
  await final.getByRole('button', { name: 'Cancel' }).click();
  await page.locator('#zav-clean-overlay').waitFor({ state: 'detached' });

  assert.equal((await allRecords(page, 'sales')).length, 120);
  assert.equal(await page.evaluate(() => window._zavBkBusy), false);
  await page.click('#sidebar-menu .menu-item[data-view="pos"]');
  await sellOnPos(page, TEA, 1, 'Cash');
  const sale = (await allRecords(page, 'sales')).find((s) => s.id === 121);
  const dir = recoveryDir(page.home);
  await eventually(
    () => JSON.stringify(folderJson(dir, 'sales_000000.json')?.r?.at(-1)) === JSON.stringify(sale),
    15000,
    'the new sale in the recovery folder',
  );
  await page.context().close();
});
