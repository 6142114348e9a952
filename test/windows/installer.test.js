// ZAV-POS-Setup.exe under wine: a silent install, also as the program's
// update starts it, puts zav-pos.exe and the Start-menu entry in place for
// this user, and the silent uninstall removes them; with /R the installed
// program is started again and opens its page in the default browser.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { startWine, WIN_BUILD } from '../support/wine.js';

const SETUP = join(WIN_BUILD, 'ZAV-POS-Setup.exe');

// Each in a wine folder of its own: they may run side by side.
describe('the installer', { concurrency: true }, () => {
  for (const args of [['/S'], ['/P', '/UPDATE']]) {
    test(`setup ${args.join(' ')} installs for this user and the uninstaller removes it`, async (t) => {
      const wine = await startWine();
      t.after(() => wine.stop());
      const user = join(wine.dir, 'drive_c', 'users', userInfo().username);
      const folder = join(user, 'AppData', 'Local', 'Programs', 'ZAV POS');
      const entry = join(user, 'AppData', 'Roaming', 'Microsoft', 'Windows', 'Start Menu', 'Programs', 'ZAV POS.lnk');

      const installed = await wine.run(SETUP, args);
      assert.equal(installed.code, 0, installed.output);
      assert.ok(existsSync(join(folder, 'zav-pos.exe')), 'zav-pos.exe is in place');
      assert.ok(existsSync(entry), 'the Start-menu entry "ZAV POS" is there');

      // The uninstaller runs from a copy of itself in the temp folder.
      const removed = await wine.run(join(folder, 'uninstall.exe'), ['/S']);
      assert.equal(removed.code, 0, removed.output);
      await wine.wait();
      assert.equal(existsSync(join(folder, 'zav-pos.exe')), false);
      assert.equal(existsSync(entry), false);
      assert.equal(existsSync(folder), false);
    });
  }

  test('setup /P /R /UPDATE starts the installed program again, which opens its page', async (t) => {
    const wine = await startWine();
    t.after(() => wine.stop());

    // A test build: any free port instead of the usual one, which other
    // runs on this machine may hold.
    assert.equal(await wine.runLeaving(SETUP, ['/P', '/R', '/UPDATE'], { ZAV_TEST_ANY_PORT: '1' }), 0);
    const [page] = await wine.waitForOpened(1);
    assert.match(page, /^http:\/\/127\.0\.0\.1:\d+\/$/);
    const res = await fetch(page);
    assert.equal(res.status, 200);
    assert.match(await res.text(), /<title>/i, 'the page it opened is the application');
  });
});
