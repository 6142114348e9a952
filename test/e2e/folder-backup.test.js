// The daily folder backup in browser mode: a click on the header chip picks
// the folder (the directory picker, answered here with a real folder of the
// page's private file system, since a test cannot click the system dialog),
// writes today's complete file, thins 40 older files by the rule and leaves
// other names alone; after a reload the chip still knows the folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, putRecords, signedIn, waitToast } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(() => stopHostAndBrowser({ host, browser }));

// The picker's answer, and the seeded folder: 40 daily files before today and two of other names.
const STAND_IN = `
  window.showDirectoryPicker = async () => (await navigator.storage.getDirectory()).getDirectoryHandle('Shop Backups', { create: true });`;

const folderFiles = (page) =>
  page.evaluate(async () => {
    const dir = await (await navigator.storage.getDirectory()).getDirectoryHandle('Shop Backups');
    const out = {};
    for await (const [name, entry] of dir.entries()) out[name] = await (await entry.getFile()).text();
    return out;
  });

test('the chip picks the folder, writes a complete file and thins the folder', async () => {
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, { products: [TEA], customers: [{ id: 5, name: 'Corner Shop', balance: 20 }] });
  const seeded = await page.evaluate(async (standIn) => {
    (0, eval)(standIn);
    const dir = await window.showDirectoryPicker();
    const names = [];
    for (let i = 40; i >= 1; i -= 1) {
      const d = new Date();
      d.setDate(d.getDate() - i);
      const p = (n) => String(n).padStart(2, '0');
      names.push(`ZAV_AUTO_BACKUP_${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}.json`);
    }
    for (const name of [...names, 'notes.txt', 'ZAV_AUTO_BACKUP_2025-01-01.json.bak']) {
      const w = await (await dir.getFileHandle(name, { create: true })).createWritable();
      await w.write('old ' + name);
      await w.close();
    }
    return names;
  }, STAND_IN);

  await page.locator('#zav-bk-chip', { hasText: 'Backup: set up' }).click();
  await waitToast(page, 'Backup folder set: Shop Backups');
  await page.locator('#zav-bk-chip[data-state="ok"]').waitFor();

  const today = await page.evaluate(() => window.zavBkToday());
  const files = await folderFiles(page);
  const backup = JSON.parse(files[`ZAV_AUTO_BACKUP_${today}.json`]);
  assert.deepEqual(backup.products, [TEA]);
  assert.deepEqual(backup._meta.counts.customers, 1);
  assert.equal(files['notes.txt'], 'old notes.txt');
  assert.equal(files['ZAV_AUTO_BACKUP_2025-01-01.json.bak'], 'old ZAV_AUTO_BACKUP_2025-01-01.json.bak');
  // Today and the 13 newest old days stay; of the 27 older ones, each month's last.
  const older = seeded.slice(0, 27);
  const monthLast = [...new Map(older.map((n) => [n.slice(16, 23), n])).values()];
  const daily = Object.keys(files).filter((n) => /^ZAV_AUTO_BACKUP_\d{4}-\d{2}-\d{2}\.json$/.test(n));
  assert.deepEqual(daily.sort(), [...monthLast, ...seeded.slice(27), `ZAV_AUTO_BACKUP_${today}.json`].sort());

  await page.reload();
  await signedIn(page);
  await page.locator('#zav-bk-chip[data-state="ok"]', { hasText: 'Backed up' }).waitFor();
  await page.context().close();
});
