// A write that fails for real: the host runs with a file size limit, so a
// piece past it fails with EFBIG as on a full disk. The page's export and
// live file must then report failure and leave the previous file byte for byte.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { runScript } from '../support/app-page.js';

const LIMIT = 256 * 1024;
const BACKUP = 'ZAV_ENTERPRISES_BACKUP_2026-01-02.json';

let host;
let browser;
let page;
const base = () => join(host.home, 'Documents', 'ZAV_Backup');

before(async () => {
  host = await startServe({ fileSizeLimit: LIMIT });
  browser = await launchBrowser();
  page = await newPage(browser);
  await page.goto(host.url);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

/** Writes a previous good file `name` in the base folder; returns its bytes. */
function previous(name) {
  const bytes = Buffer.concat([
    Buffer.from('{"old":"'),
    Buffer.from(randomBytes(30000).toString('base64')),
    Buffer.from('"}'),
  ]);
  mkdirSync(base(), { recursive: true });
  writeFileSync(join(base(), name), bytes);
  return bytes;
}

test('an export whose append failed does not replace the previous backup', async () => {
  const old = previous(BACKUP);
  const got = await runScript(
    page,
    `
    const S = window.ZAVStorage;
    const piece = '"' + 'x'.repeat(100 * 1024) + '",';
    const begin = S.exportBegin(${JSON.stringify(BACKUP)});
    const appends = [];
    for (let i = 0; i < 4; i += 1) appends.push(S.exportAppend(piece));
    return { begin, appends, end: S.exportEnd() };`,
  );
  assert.equal(got.begin, true);
  // The third piece crosses the limit; once a piece is lost no later one lands.
  assert.deepEqual(got.appends, [true, true, false, false]);
  assert.equal(got.end, false);
  assert.ok(readFileSync(join(base(), BACKUP)).equals(old), 'the old backup changed');
  assert.equal(existsSync(join(base(), `${BACKUP}.part`)), false);
  assert.match(host.output(), /exportAppend failed: write .*\.part: File too large/);

  // An export that fits still goes through.
  const small = await runScript(
    page,
    `
    const S = window.ZAVStorage;
    return [S.exportBegin(${JSON.stringify(BACKUP)}), S.exportAppend('{"new":'), S.exportAppend('1}'), S.exportEnd()];`,
  );
  assert.deepEqual(small, [true, true, true, true]);
  assert.equal(readFileSync(join(base(), BACKUP), 'utf8'), '{"new":1}');
});

test('a live file too large to write keeps the previous one and leaves no .part', async () => {
  const old = previous('ZAV_Live_Recovery.json');
  const ok = await runScript(
    page,
    `return window.ZAVStorage.writeRecoveryFile('"' + 'y'.repeat(${LIMIT + 1024}) + '"');`,
  );
  assert.equal(ok, false);
  assert.ok(readFileSync(join(base(), 'ZAV_Live_Recovery.json')).equals(old), 'the live file changed');
  assert.deepEqual(
    readdirSync(base()).filter((n) => n.endsWith('.part')),
    [],
  );
  assert.equal(await runScript(page, 'return window.ZAVStorage.readRecoveryFile();'), old.toString('utf8'));
});
