// The System Storage screen in a real browser: the health strip follows the
// cards it reads, the tab open last comes back after a reload, and a search
// result inside a tab opens that tab.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, openStorage, signedIn } from '../support/app-page.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

const indicator = (page, key) => page.locator(`#sto-health [data-sto-ind="${key}"]`);
const shows = async (page, key, value, colour) => {
  await indicator(page, key).locator('.sto-value', { hasText: value }).waitFor();
  await page.locator(`#sto-health [data-sto-ind="${key}"][data-colour="${colour}"]`).waitFor();
};

test('the strip follows an export at once; the last tab and a search result open their tab', async () => {
  const page = await newPage(browser, { acceptDownloads: true });
  await openAsNewOwner(page, host.url);
  await openStorage(page, 'backup');
  await shows(page, 'export', 'Never', '#EF4444');
  await shows(page, 'database', 'Local Database Active', '#10B981');
  assert.deepEqual(await page.locator('#sto-health .sto-label').allTextContents(), [
    'Live recovery',
    'Daily backup',
    'Database',
    'Last export',
  ]);

  const download = page.waitForEvent('download');
  await page.click('#btn-export-data');
  await download;
  await shows(page, 'export', 'Today', '#10B981');

  await page.reload();
  await signedIn(page);
  await page.click('#sidebar-menu .menu-item[data-view="system-storage"]');
  await page.locator('#view-system-storage [data-sto-pane="backup"]:not([hidden])').waitFor();
  assert.equal(await page.locator('#view-system-storage [data-sto-pane="protect"]').isHidden(), true);

  await page.click('#view-system-storage [data-sto-tab="protect"]');
  await page.keyboard.press('Control+k');
  await page.keyboard.type('Backup and restore');
  await page.locator('#gs-results .gs-item', { hasText: 'System storage › Backup & restore' }).first().click();
  await page.locator('#view-system-storage [data-sto-pane="backup"]:not([hidden])').waitFor();
  await page.locator('#btn-export-data.gs-flash').waitFor();
  await page.context().close();
});
