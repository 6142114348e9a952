// The what's-new notice and the update offer in browser mode, with the
// page's content policy enforced: the update address is saved in Settings,
// its origin reaches the policy, and the offer says this page installs
// nothing. The manifest's notes stay text.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { newPage, startHostAndBrowser, stopHostAndBrowser, until } from '../support/browser.js';
import { OWNER, sendSignUp } from '../support/app-page.js';
import { ROOT } from '../support/paths.js';
import { packageBytes, signed, startUpdateServer } from '../support/update-server.js';

const VERSION = JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')).version;
const NO_INSTALLER =
  'Updates cannot be installed from the browser. Install the new version of ZAV POS on this computer, then open it again.';

let host;
let browser;
let updates;
before(async () => {
  updates = await startUpdateServer();
  ({ host, browser } = await startHostAndBrowser({ env: { ZAV_TEST_LOOPBACK_UPDATES: '1' } }));
});
after(async () => {
  await stopHostAndBrowser({ host, browser });
  await updates?.stop();
});

const phase = (page, want) => until(page, (w) => window.zavBoot?.phase === w, want);

// A reload keeps the session; a new start asks for the password.
async function signIn(page) {
  await until(
    page,
    () => window.zavBoot?.phase === 'signed-in' || document.getElementById('login-username')?.offsetParent,
  );
  if (await page.evaluate(() => window.zavBoot.phase === 'signed-in')) return;
  await page.fill('#login-username', OWNER.username);
  await page.fill('#login-password', OWNER.password);
  await page.press('#login-password', 'Enter');
  await phase(page, 'signed-in');
}

test('the notice shows once; an offer from the saved address is shown as text and installs nothing here', async () => {
  const pkg = packageBytes('n');
  const notes = 'Faster search <img src=x id="evil-note">\nSecond line';
  updates.set({
    manifest: { version: '9.9.9', deb: 'zav-pos_9.9.9_amd64.deb', notes, ...signed(pkg) },
    files: { '/pos/zav-pos_9.9.9_amd64.deb': pkg },
  });
  const page = await newPage(browser, { bypassCSP: false, showWhatsNew: true });
  const violations = [];
  page.on('console', (m) => /Content Security Policy|Refused to/i.test(m.text()) && violations.push(m.text()));
  await page.goto(host.url);
  await sendSignUp(page);
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');

  // The first start of this version: the notice, once.
  const notice = page.locator('#whats-new-overlay');
  await notice.waitFor();
  const text = await notice.innerText();
  for (const part of [
    'Your Software Has Been Updated!',
    `Version ${VERSION}`,
    'What is New in This Version',
    'SECURITY',
    'Only signed updates are installed',
    'This announcement appears only once for each new version.',
  ]) {
    assert.ok(text.includes(part), `the notice shows "${part}"`);
  }
  assert.equal(await page.locator('#sidebar-version-tag').innerText(), `v${VERSION}`);
  await page.click('text=Great, Continue to POS');
  await notice.waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => localStorage.getItem('zav_seen_app_version')), VERSION);

  // No address yet: nothing is asked of anyone.
  await page.waitForTimeout(5500);
  assert.deepEqual(updates.requests, []);

  // An address that is no https is refused where it is typed.
  await page.click('.menu-item[data-view="settings"]');
  await page.fill('#setting-update-manifest-url', 'ftp://127.0.0.1/version.json');
  await page.click('#settings-update-save');
  await page.locator('.zav-toast', { hasText: 'Enter an https address' }).waitFor();

  await page.fill('#setting-update-manifest-url', updates.manifestUrl);
  await Promise.all([page.waitForEvent('load', { timeout: 15000 }), page.click('#settings-update-save')]);
  await signIn(page);

  const offer = page.locator('#zav-apk-upd');
  await offer.waitFor({ timeout: 15000 });
  assert.equal(await notice.count(), 0, 'the notice does not come back');
  assert.equal(await page.locator('#zav-apk-upd .upd-title').innerText(), 'Update Available');
  assert.equal(await page.locator('#zav-apk-upd .upd-version').innerText(), `Version 9.9.9 (you have ${VERSION})`);
  assert.equal(await page.locator('#zav-apk-upd .upd-notes').textContent(), notes);
  assert.equal(await page.locator('#evil-note').count(), 0, 'notes are never markup');
  assert.equal(await page.locator('#zav-apk-upd .upd-status').innerText(), NO_INSTALLER);
  assert.equal(await page.locator('#zav-apk-upd button', { hasText: 'Update Now' }).count(), 0);
  assert.ok(
    updates.requests.some((r) => /^\/pos\/version-deb\.json\?t=\d+$/.test(r)),
    updates.requests.join(),
  );

  // "Later" keeps this version away for a day.
  const before = Date.now();
  await page.click('#zav-apk-upd button:has-text("Later")');
  await offer.waitFor({ state: 'detached' });
  const snooze = JSON.parse(await page.evaluate(() => localStorage.getItem('zav_apk_snooze')));
  assert.equal(snooze.v, '9.9.9');
  assert.ok(snooze.until >= before + 86400000 && snooze.until <= Date.now() + 86400000, JSON.stringify(snooze));

  // Snoozed: the next start offers nothing; a required update comes at once, without "Later".
  await page.reload();
  await signIn(page);
  const asked = updates.requests.length;
  await page.waitForTimeout(5500);
  assert.ok(updates.requests.length > asked, 'the manifest was read again');
  assert.equal(await offer.count(), 0);

  updates.set({ manifest: { version: '9.9.9', deb: 'zav-pos_9.9.9_amd64.deb', required: true, ...signed(pkg) } });
  await page.reload();
  await signIn(page);
  await offer.waitFor({ timeout: 15000 });
  assert.equal(await page.locator('#zav-apk-upd button', { hasText: 'Later' }).count(), 0);
  await page.click('#zav-apk-upd button:has-text("Close")');
  await offer.waitFor({ state: 'detached' });

  assert.ok(!updates.requests.some((r) => r.endsWith('.deb')), 'browser mode downloads no package');
  assert.deepEqual(violations, []);
  await page.context().close();
});
