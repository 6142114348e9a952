// Clean Up in the real window: the safety backup goes through the host's
// export stream, and the host's size and SHA-256 of the file on disk must be
// what the page wrote before anything is deleted.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await createOwnerInWindow(desk);
});
after(() => desk?.stop());

const click = (selector) => desk.eval(`document.querySelector(${JSON.stringify(selector)}).click();`);
const step = (name) =>
  desk.waitFor(`return !!document.querySelector('#zav-clean-overlay[data-step="${name}"]')`, 30000);
const fill = (id, value) =>
  desk.eval(`const el = document.getElementById('${id}'); el.value = ${JSON.stringify(value)};
    el.dispatchEvent(new Event('input', { bubbles: true })); el.dispatchEvent(new Event('change', { bubbles: true }));`);

test('the safety backup is confirmed by the host digest, then the invoices go and the rest stays', async () => {
  await desk.eval(`
    await dbTx('customers', 'readwrite', (s) => s.put({ id: 5, name: 'Çay Evi 茶', balance: 812.25 }));
    await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'Tea "Gold" 🍵', stock: 36 }));
    await dbTx('sales', 'readwrite', (s) => { for (let id = 1; id <= 300; id += 1) s.put({ id, date: '2025-06-01T10:00:00.000Z', customerId: 5, totalPayable: id, note: 'é'.repeat(id % 7), items: [] }); });`);
  await desk.eval(`switchView('system-storage'); zavStorageOpen('backup');`);
  await click('#zav-clean-btn');
  await step('choose');
  await click('#zav-clean-overlay .zav-rs-go');
  await step('auth');
  await fill('zav-clean-user', 'owner');
  await fill('zav-clean-pass', 'owner-pass');
  await click('#zav-clean-overlay .zav-rs-go');
  await step('confirm');
  const text = await desk.eval(`return document.getElementById('zav-clean-overlay').textContent`);
  assert.match(text, /Safety backup saved to the recovery folder\./);
  assert.match(text, /A file check is not available on this device\./);

  const name = `ZAV_ENTERPRISES_BACKUP_${await desk.eval('return zavBkToday()')}.json`;
  const bytes = readFileSync(join(desk.home, 'Documents', 'ZAV_Backup', name));
  assert.deepEqual(await desk.eval(`return ZAVStorage.exportDigest(${JSON.stringify(name)})`), {
    size: bytes.length,
    sha256: createHash('sha256').update(bytes).digest('hex'),
  });
  assert.equal(JSON.parse(bytes).sales.length, 300);

  await desk.eval(`document.getElementById('zav-clean-ack').click();`);
  await fill('zav-clean-word', 'CLEAN');
  await desk.eval(`window.__beforeReload = true;`);
  await click('#zav-clean-go');
  await step('complete');
  await click('#zav-clean-ok');
  await desk.waitFor(`return !window.__beforeReload && window.zavBoot?.phase === 'signed-in'`, 30000);
  assert.deepEqual(
    await desk.eval(`return [await dbTx('sales', 'readonly', (s) => s.count()),
      (await dbTx('customers', 'readonly', (s) => s.get(5))).balance,
      (await dbTx('products', 'readonly', (s) => s.get(1))).stock]`),
    [0, 812.25, 36],
  );
});
