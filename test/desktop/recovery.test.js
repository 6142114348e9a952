// A wiped installation of the window comes back from the recovery folder:
// a sale, the window killed once its recovery file is written, the browser
// profile deleted, the window started again on an empty profile, and
// Restore from Recovery Folder brings the sale back.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { startXvfb } from '../support/xvfb.js';
import { tempDir } from '../support/paths.js';
import { TEA as BARE_TEA } from '../support/catalog.js';
import { eventually, folderJson, folderNames, recoveryDir } from '../support/recovery-folder.js';

const TEA = { ...BARE_TEA, batches: [{ qty: 60, expiry: null, addedAt: '2025-01-01T00:00:00.000Z' }] };

let cups;
let x;
let home;
let desk;
before(async () => {
  cups = await startCups();
  await cups.addRawQueue('Office');
  cups.setDefault('Office');
  x = await startXvfb();
  home = tempDir('zav-desk-rc-');
});
after(async () => {
  await desk?.stop();
  await x?.stop();
  await cups?.stop();
  home?.cleanup();
});

const click = (id) => desk.eval(`document.getElementById('${id}').click();`);

test('a sale survives the window killed and its profile deleted, through Restore from Recovery Folder', async () => {
  desk = await startDesktop({ x, home: home.dir, env: cups.env });
  await createOwnerInWindow(desk);
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  await desk.waitFor('return window.productsList.some((p) => p.id === 1)');
  await desk.eval(`addToCart(productsList.find((p) => p.id === 1)); updateCartQty(0, 'pcs', 3); completeSale();`);
  await desk.waitFor('return window.cart.length === 0');
  const sales = await desk.eval(`return dbTx('sales', 'readonly', (s) => s.getAll());`);
  assert.equal(sales.length, 1);

  // Killed the moment the sale's recovery file is complete on disk.
  const dir = recoveryDir(home.dir);
  await eventually(
    () =>
      folderJson(dir, 'sales_000000.json')?.r?.[0]?.id === sales[0].id &&
      !folderNames(dir).some((n) => n === '_commit.json' || n.endsWith('.new')),
    15000,
    'the sale in the recovery folder',
  );
  desk.proc.kill('SIGKILL');
  await new Promise((r) => desk.proc.once('exit', r));
  await desk.stop();
  for (const profile of ['.local', '.cache']) rmSync(join(home.dir, profile), { recursive: true, force: true });

  desk = await startDesktop({ x, home: home.dir, env: cups.env });
  await createOwnerInWindow(desk);
  assert.equal(await desk.eval(`return dbTx('sales', 'readonly', (s) => s.count());`), 0, 'the profile is empty');
  // The empty installation does not overwrite the folder that holds the shop.
  await desk.waitFor(`return document.querySelector('#zav-rc-chip .chip-label').textContent === 'Failed'`);
  assert.equal(folderJson(dir, 'sales_000000.json').r[0].id, sales[0].id);

  await desk.eval(`switchView('system-storage'); zavStorageOpen('protect');`);
  await click('zav-rc-restore-folder-btn');
  await desk.waitFor(
    `return /RESTORE FROM RECOVERY FOLDER/i.test(document.querySelector('#red-warning-modal.show')?.textContent || '')`,
  );
  await click('rw-proceed');
  // The page reloads onto the restored data and the saved session.
  await desk.waitFor(
    `return window.zavBoot.phase === 'signed-in' && (await dbTx('sales', 'readonly', (s) => s.count())) === 1`,
    30000,
  );
  assert.deepEqual(await desk.eval(`return dbTx('sales', 'readonly', (s) => s.getAll());`), sales);
  assert.equal(
    await desk.eval(`return (await dbTx('products', 'readonly', (s) => s.get(1))).stock;`),
    57,
    'the stock the sale took comes back too',
  );
});
