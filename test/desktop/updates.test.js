// The update in the real window: the offer from a local update source,
// "Update Now" with its progress, a wrong digest and a bad signature that
// start nothing, and a verified package handed to the installer (a
// recording stand-in here) before the window quits. The window shows the
// program's icon.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { tempDir } from '../support/paths.js';
import { packageBytes, signed, startUpdateServer } from '../support/update-server.js';

const DEB = '/pos/zav-pos_9.9.9_amd64.deb';
const FAILED = 'Download failed. Check your internet and try again.';
const UNSIGNED = 'This update is not signed by ZAV POS, so it was not installed.';

let updates;
let desk;
const home = tempDir('zav-upd-');
const tmp = join(home.dir, 'tmp');
const record = join(home.dir, 'installer');
before(async () => {
  mkdirSync(tmp);
  mkdirSync(record);
  const stand_in = join(home.dir, 'record-install');
  writeFileSync(stand_in, `#!/bin/sh\ncp "$1" '${record}/package'\nprintf '%s\\n' "$@" > '${record}/args'\n`);
  chmodSync(stand_in, 0o755);
  updates = await startUpdateServer();
  desk = await startDesktop({
    home: join(home.dir, 'home'),
    env: { ZAV_TEST_LOOPBACK_UPDATES: '1', ZAV_TEST_INSTALLER: stand_in, TMPDIR: tmp },
  });
});
after(async () => {
  await desk?.stop();
  await updates?.stop();
  home.cleanup();
});

// What the dialog shows, as it changes: each status line with the bar's width.
const WATCH_DIALOG = `
  const seen = (window.__updSeen = []);
  const box = document.getElementById('zav-apk-upd');
  const note = () => {
    const bar = box.querySelector('.upd-bar');
    const line = box.querySelector('.upd-status').textContent;
    const width = bar.hidden ? null : bar.firstElementChild.style.width;
    const last = seen[seen.length - 1];
    if (!last || last.line !== line || last.width !== width) seen.push({ line, width });
  };
  new MutationObserver(note).observe(box, { subtree: true, childList: true, characterData: true, attributes: true });
  return true;`;
// Waits for `script` in the window; a window that quit instead fails at once.
function shown(script, ms) {
  const quit = new Promise((_, reject) => {
    if (desk.proc.exitCode !== null) reject(new Error('the window had quit'));
    desk.proc.once('exit', () => reject(new Error(`the window quit while waiting for: ${script}`)));
  });
  return Promise.race([desk.waitFor(script, ms), quit]);
}
const offerShown = (version) =>
  shown(
    `return document.querySelector('#zav-apk-upd .upd-version')?.textContent.startsWith('Version ${version} ')`,
    30000,
  );
const click = (label) =>
  desk.eval(`[...document.querySelectorAll('#zav-apk-upd button')].find((b) => b.textContent === '${label}').click();`);
const status = () => desk.eval(`return document.querySelector('#zav-apk-upd .upd-status').textContent`);

function assertRisingProgress(seen) {
  const percents = seen
    .map((s) => /^Downloading update\.\.\. (\d+)%$/.exec(s.line))
    .filter(Boolean)
    .map((m) => Number(m[1]));
  assert.ok(percents.length >= 3, JSON.stringify(seen));
  for (let i = 1; i < percents.length; i += 1) assert.ok(percents[i] > percents[i - 1], JSON.stringify(percents));
}

test('the window shows the program icon', async () => {
  const state = await desk.cmd('state');
  assert.equal(state.iconName, 'zav-pos');
  assert.equal(state.iconSize, 256);
});

test('a wrong digest or a bad signature installs nothing; a verified package goes to the installer and the window quits', async () => {
  const good = packageBytes('g', 2_000_000);
  updates.set({
    manifest: { version: '9.9.9', deb: 'zav-pos_9.9.9_amd64.deb', ...signed(good, { stranger: true }) },
    files: { [DEB]: packageBytes('x', 2_000_000) },
  });
  await createOwnerInWindow(desk, { showWhatsNew: true });
  await desk.waitFor('return !!document.getElementById("whats-new-overlay")');
  await desk.eval(`document.querySelector('#whats-new-overlay button').click();`);

  // The update address, typed in Settings; saving reloads the window.
  await desk.eval(`document.querySelector('.menu-item[data-view="settings"]').click();
    document.getElementById('setting-update-manifest-url').value = ${JSON.stringify(updates.manifestUrl)};
    document.getElementById('settings-update-save').click();`);
  await offerShown('9.9.9');
  assert.equal(await status(), 'Your data stays safe. Tap Update Now, then tap Install.');

  // The server sends other bytes than the manifest's digest names.
  await desk.eval(WATCH_DIALOG);
  await click('Update Now');
  await shown(`return document.querySelector('#zav-apk-upd .upd-status').textContent === ${JSON.stringify(FAILED)}`);
  let seen = await desk.eval('return window.__updSeen');
  assert.deepEqual(seen[0], { line: 'Starting download...', width: '0%' });
  assertRisingProgress(seen);
  assert.deepEqual(seen.at(-1), { line: FAILED, width: null });
  assert.equal(
    await desk.eval(`return document.querySelector('#zav-apk-upd [data-upd="now"]').textContent`),
    'Try Again',
  );

  // The right bytes, but signed with a key this program does not trust.
  updates.set({ files: { [DEB]: good } });
  await click('Try Again');
  await shown(`return document.querySelector('#zav-apk-upd .upd-status').textContent === ${JSON.stringify(UNSIGNED)}`);
  assert.equal(existsSync(join(record, 'args')), false, 'no installer was started');
  assert.equal(existsSync(join(tmp, `zav-update-${process.getuid()}`, 'zav-pos-update.deb')), false);

  // A release signed with the key this (test) build trusts.
  updates.set({ manifest: { version: '9.9.10', deb: 'zav-pos_9.9.9_amd64.deb', ...signed(good) } });
  await desk.eval('location.reload();');
  await offerShown('9.9.10');
  await desk.eval(WATCH_DIALOG);
  const exited = new Promise((resolve) => desk.proc.once('exit', (code) => resolve(code)));
  await click('Update Now');
  // The window quits 1.2 s after the installer starts: time enough to look.
  await desk.waitFor(
    `return document.querySelector('#zav-apk-upd .upd-status')?.textContent === 'Download complete. Tap Install on the next screen.'`,
  );
  seen = await desk.eval('return window.__updSeen');
  assertRisingProgress(seen);
  assert.deepEqual(seen.at(-1), { line: 'Download complete. Tap Install on the next screen.', width: '100%' });
  assert.equal(await exited, 0);
  const path = join(tmp, `zav-update-${process.getuid()}`, 'zav-pos-update.deb');
  assert.equal(readFileSync(join(record, 'args'), 'utf8'), `${path}\n`);
  assert.ok(readFileSync(join(record, 'package')).equals(good), 'the installer got the verified package');
  assert.equal(updates.requests.filter((r) => r === DEB).length, 3);
});
