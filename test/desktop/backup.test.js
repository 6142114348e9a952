// Export Data in the real window: the file goes through the host's export
// stream into the recovery base folder, whole; a host killed in the middle
// of an export leaves the previous file of that name as it was.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await createOwnerInWindow(desk);
});
after(() => desk?.stop());

const base = () => join(desk.home, 'Documents', 'ZAV_Backup');
const fileName = () => `ZAV_ENTERPRISES_BACKUP_${new Date().toISOString().slice(0, 10)}.json`;

// `count` invoices of about 1 KB each, so the file takes many appends.
const seedSales = (count) =>
  desk.eval(`const pad = 'x'.repeat(900);
    for (let start = 1; start <= ${count}; start += 1000)
      await dbTx('sales', 'readwrite', (s) => {
        for (let id = start; id < start + 1000 && id <= ${count}; id += 1)
          s.put({ id, date: '2026-03-01T10:00:00.000Z', totalPayable: id, note: pad + ' "é" {]' });
      });
    await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'Tea 茶', stock: 5 }));`);

const clickExport = () =>
  desk.eval(`document.querySelector('.menu-item[data-view="system-storage"]').click();
    document.querySelector('[data-sto-tab="backup"]').click();
    document.getElementById('btn-export-data').click();`);

test('Export Data writes one complete file into the recovery base folder', async () => {
  await seedSales(3000);
  await clickExport();
  await desk.waitFor(
    `return [...document.querySelectorAll('#zav-toast-stack .zav-toast')].some((t) => t.textContent.includes('the recovery folder'))`,
    60000,
  );
  const data = JSON.parse(readFileSync(join(base(), fileName()), 'utf8'));
  assert.equal(data.sales.length, 3000);
  assert.equal(data._meta.counts.sales, 3000);
  assert.deepEqual(data.products, [{ id: 1, name: 'Tea 茶', stock: 5 }]);
  assert.deepEqual(
    readdirSync(base()).filter((f) => f.endsWith('.part')),
    [],
  );
  const stamp = await desk.eval(`return (await dbTx('settings', 'readonly', (s) => s.get(1))).lastBackupExport`);
  assert.ok(Date.now() - Date.parse(stamp) < 120000);
});

test('a host killed during an export leaves the previous file whole', async () => {
  const previous = readFileSync(join(base(), fileName()));
  await seedSales(25000);
  const part = join(base(), fileName() + '.part');
  await clickExport();
  const end = Date.now() + 60000;
  while (!existsSync(part)) {
    if (Date.now() > end) throw new Error('the export never started');
    await new Promise((r) => setTimeout(r, 10));
  }
  desk.proc.kill('SIGKILL');
  await new Promise((r) => desk.proc.once('exit', r));
  assert.ok(existsSync(part), 'the export had already finished when the host was killed');
  assert.ok(readFileSync(join(base(), fileName())).equals(previous), 'the previous backup changed');
});
