// The daily folder backup in the real window: the host keeps the backup
// folder (remembered in its configuration file, apart from the recovery
// folder); a click on the header chip writes today's complete file there and
// thins a folder of 40 older daily files as the rule says, leaving every
// file of another name as it was.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { tempDir } from '../support/paths.js';

const pad = (n) => String(n).padStart(2, '0');
const localDay = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const daily = (day) => `ZAV_AUTO_BACKUP_${day}.json`;
const OTHERS = {
  'notes.txt': 'the owner keeps notes here',
  'ZAV_ENTERPRISES_BACKUP_2025-01-01.json': '{"manual":true}',
  'ZAV_AUTO_BACKUP_2025-01-01.json.bak': 'a copy the owner made',
  'zav_auto_backup_2025-01-02.json': 'lower case',
};

let home;
let folder;
let desk;
let oldDays;
before(async () => {
  home = tempDir('zav-desk-bk-');
  folder = join(home.dir, 'Cloud Drive', 'Shop Backups');
  mkdirSync(folder, { recursive: true });
  // The folder as the host's folder picker left it in the configuration file.
  const config = join(home.dir, '.config', 'com.zav.pos.desktop');
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, 'zav-config.json'), JSON.stringify({ backupFolder: folder }));
  oldDays = Array.from({ length: 40 }, (_, i) => {
    const d = new Date();
    d.setDate(d.getDate() - 40 + i);
    return localDay(d);
  });
  for (const day of oldDays) writeFileSync(join(folder, daily(day)), `{"day":"${day}"}`);
  for (const [name, text] of Object.entries(OTHERS)) writeFileSync(join(folder, name), text);
  desk = await startDesktop({ home: home.dir });
  await createOwnerInWindow(desk);
});
after(async () => {
  await desk?.stop();
  home?.cleanup();
});

// The rule spelled out: of the 41 daily files the newest 14 stay, and of the
// older ones the last of each month.
function expectedDaily(today) {
  const all = [...oldDays, today].sort();
  const newest = all.slice(-14);
  const lastOfMonth = new Map(all.slice(0, -14).map((day) => [day.slice(0, 7), day]));
  return [...lastOfMonth.values(), ...newest].map(daily).sort();
}

test('a click on the backup chip writes a complete file and thins the folder', async () => {
  await desk.eval(`
    await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'Tea 茶 "Gold"', stock: 48 }));
    await dbTx('customers', 'readwrite', (s) => { for (let id = 1; id <= 700; id += 1) s.put({ id, name: 'Shop ' + id, balance: id / 4 }); });
    await dbTx('sales', 'readwrite', (s) => s.put({ id: 9, date: '2026-03-01T10:00:00.000Z', totalPayable: 12.5, items: [] }));`);
  await desk.waitFor(`return document.querySelector('#zav-bk-chip .chip-label')?.textContent === 'Backup due'`);
  await desk.eval(`document.getElementById('zav-bk-chip').click();`);
  await desk.waitFor(`return /^Backed up/.test(document.querySelector('#zav-bk-chip .chip-label').textContent)`, 30000);

  const today = await desk.eval('return zavBkToday()');
  const file = JSON.parse(readFileSync(join(folder, daily(today)), 'utf8'));
  const stored = await desk.eval(`const out = {};
    for (const s of ['products', 'customers', 'sales', 'users']) out[s] = await dbTx(s, 'readonly', (st) => st.getAll());
    return out;`);
  for (const store of ['products', 'customers', 'sales']) assert.deepEqual(file[store], stored[store], store);
  assert.deepEqual(
    file.users.map((u) => u.username),
    stored.users.map((u) => u.username),
  );
  for (const secret of ['password', 'backupPassword', 'sessions', 'signInFailures'])
    assert.ok(
      file.users.every((u) => !(secret in u)),
      `no ${secret} in the file`,
    );
  assert.deepEqual(Object.keys(file._meta).sort(), ['app', 'counts', 'createdAt', 'version']);
  assert.equal(file._meta.counts.customers, 700);

  const names = readdirSync(folder);
  assert.deepEqual(
    names.filter((n) => /^ZAV_AUTO_BACKUP_\d{4}-\d{2}-\d{2}\.json$/.test(n)).sort(),
    expectedDaily(today),
  );
  for (const [name, text] of Object.entries(OTHERS)) assert.equal(readFileSync(join(folder, name), 'utf8'), text, name);
  assert.ok(!names.some((n) => n.endsWith('.part')), 'no temporary file left');
  assert.equal(await desk.eval(`return localStorage.getItem('zav_autobk_last_day')`), today);
  // The recovery folder stays where it was.
  const config = JSON.parse(readFileSync(join(home.dir, '.config', 'com.zav.pos.desktop', 'zav-config.json'), 'utf8'));
  assert.equal(config.folder, undefined);
});
