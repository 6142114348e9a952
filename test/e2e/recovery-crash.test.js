// The host killed at random points while live recovery writes 90 files in
// three groups, 20 times over. After each kill every file is wholly old or
// wholly new, the next start finishes or rolls back the cut-off group, and
// nothing is lost: after the restart the folder catches up. At the end
// Verify passes and Restore from Recovery Folder gives back the 13 stores.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { allRecords, openAsNewOwner, openStorage, putRecords, signedIn, waitToast } from '../support/app-page.js';
import { tempDir } from '../support/paths.js';
import { eventually, folderAdapter, folderJson, folderNames, recoveryDir } from '../support/recovery-folder.js';
import { zavRcRecoverPending } from '../../app/lib/rc-commit.js';
import { VALID_STORES } from '../../app/lib/backup-format.js';

const ROUNDS = 20;
const BUCKETS = 45; // per changing store: 90 files, written in groups of 40, 40 and 10
const CHANGING = ['sales', 'inventory_logs'];
const WHOLE_GROUPS = [0, 40, 80, 90];

const spread = (make) => Array.from({ length: BUCKETS * 2 }, (_, i) => make(Math.floor(i / 2) * 500 + 1 + (i % 2)));
const SHOP = {
  products: [1, 2, 900].map((id) => ({ id, name: 'P' + id, stock: 5, batches: [] })),
  customers: [{ id: 1, name: 'Corner Shop', balance: 0, creditLedger: [] }],
  suppliers: [{ id: 1, name: 'Wholesale' }],
  drafts: [{ id: 1, items: [] }],
  lto: [{ id: 1, name: 'Two for one' }],
  trash: [{ id: 1, type: 'product', data: {} }],
  settings: [{ id: 'tax', mode: 'none' }],
  archived_summaries: [{ id: 1, month: '2025-01' }],
  credit_notes: [{ id: 1, date: '2026-01-02T00:00:00.000Z', type: 'return' }],
  sales: spread((id) => ({ id, date: '2026-01-01T00:00:00.000Z', totalPayable: id, v: 0 })),
  inventory_logs: spread((id) => ({ id, date: '2026-01-01T00:00:00.000Z', productId: 1, v: 0 })),
};

let home;
let host;
let browser;
let page;
let dir;
before(async () => {
  home = tempDir('zav-rc-crash-');
  host = await startServe({ home: home.dir });
  browser = await launchBrowser();
  dir = recoveryDir(home.dir);
});
after(async () => {
  await browser?.close();
  await host?.stop();
  home?.cleanup();
});

// A fixed sequence of kill points, so a failing round can be run again.
function points(seed) {
  let x = seed;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
}

const CHANGING_FILE = new RegExp(`^(${CHANGING.join('|')})_\\d{6}\\.json$`);
const changingFiles = () => folderNames(dir).filter((n) => CHANGING_FILE.test(n));

/** The version each changing file holds; throws when a file mixes versions or does not parse. */
function versions() {
  return changingFiles().map((name) => {
    const chunk = folderJson(dir, name);
    assert.equal(chunk.n, chunk.r.length, name);
    const seen = new Set(chunk.r.map((r) => r.v));
    assert.equal(seen.size, 1, `${name} is wholly one version`);
    return [...seen][0];
  });
}

const setVersion = (v) =>
  page.evaluate(
    async ([stores, v]) => {
      for (const store of stores) {
        await window.dbTx(
          store,
          'readwrite',
          (s) =>
            new Promise((resolve) => {
              s.openCursor().onsuccess = (e) => {
                const c = e.target.result;
                if (!c) return resolve();
                c.update({ ...c.value, v });
                return c.continue();
              };
            }),
        );
      }
    },
    [CHANGING, v],
  );

const openRecoveryCard = () => openStorage(page, 'protect');

/** Save Now, then wait until nothing is waiting. */
async function saveAll() {
  await page.click('#zav-rc-save-now-btn');
  await page.locator('#zav-rc-status-text', { hasText: /^Active$/ }).waitFor();
  await page.locator('#zav-rc-pending-label', { hasText: 'Up to date' }).waitFor();
}

async function restartHost() {
  host = await startServe({ home: home.dir, args: ['--port', String(host.port)] });
  await page.goto(host.url);
  await signedIn(page);
  await openRecoveryCard();
}

const restorable = async () => {
  const out = {};
  for (const store of VALID_STORES) out[store] = await allRecords(page, store);
  return out;
};

test('a host killed during a multi-file save leaves a folder that is finished or rolled back, and restores whole', async () => {
  page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await putRecords(page, SHOP);
  await eventually(() => folderJson(dir, '_manifest.json')?.state === 'ready', 20000, 'the first full save');
  await openRecoveryCard();
  await saveAll();
  assert.equal(changingFiles().length, 2 * BUCKETS);

  const next = points(29);
  let killedInGroup = 0;
  for (let round = 1; round <= ROUNDS; round += 1) {
    await setVersion(round);
    const saving = page.click('#zav-rc-save-now-btn');
    // Kill at a point of the save seen on disk: copies written plus files replaced.
    const at = Math.floor(next() * 121);
    await eventually(
      () => {
        const copies = folderNames(dir).filter((n) => n.endsWith('.new')).length;
        const replaced = versions().filter((v) => v === round).length;
        return copies + replaced >= at || (replaced === 2 * BUCKETS && copies === 0);
      },
      20000,
      `kill point ${at}`,
      2,
    );
    host.proc.kill('SIGKILL');
    await new Promise((r) => host.proc.once('exit', r));
    await saving.catch(() => {});

    const before = versions();
    assert.ok(
      before.every((v) => v === round || v === round - 1),
      `round ${round}: old or new only`,
    );
    const noted = folderNames(dir).includes('_commit.json');
    if (noted) killedInGroup += 1;
    // What the next start does first, looked at before the page does more.
    await zavRcRecoverPending(folderAdapter(dir), true);
    const fresh = versions().filter((v) => v === round).length;
    assert.ok(WHOLE_GROUPS.includes(fresh), `round ${round}: ${fresh} new files are whole groups (note ${noted})`);
    assert.deepEqual(
      folderNames(dir).filter((n) => n === '_commit.json' || n.endsWith('.new')),
      [],
    );

    await restartHost();
    await saveAll();
    assert.deepEqual(new Set(versions()), new Set([round]), `round ${round}: nothing lost after the restart`);
  }
  assert.ok(killedInGroup > 0, 'some kills came between a commit note and its end');

  await page.click('#zav-rc-verify-btn');
  await waitToast(page, 'Recovery folder verified.');
  const shop = await restorable();
  const users = await allRecords(page, 'users');
  // Changes the folder must not take before the restore (live recovery off).
  await page.evaluate(async () => {
    localStorage.setItem('zav_rc_disabled', '1');
    await window.dbTx('products', 'readwrite', (s) => s.clear());
    await window.dbTx('customers', 'readwrite', (s) => s.put({ id: 2, name: 'Not in the folder' }));
    await window.dbTx('sales', 'readwrite', (s) => s.delete(1));
  });
  await page.click('#zav-rc-restore-folder-btn');
  await page.locator('#red-warning-modal.show').waitFor();
  await page.click('#rw-proceed');
  await waitToast(page, 'Database restored successfully! Reloading...');
  await page.waitForEvent('load');
  await signedIn(page);
  assert.deepEqual(await restorable(), shop);
  assert.deepEqual(await allRecords(page, 'users'), users, "the device's own accounts stay");
});
