// Accounts and sign-in in a real browser against the host's browser mode:
// first run, sign-out and sign-in, backup passwords, reset, roles, session
// restore, and markup-looking names shown as plain text.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { OWNER, allRecords, closeBackupWindow, createOwner, signedIn } from '../support/app-page.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

// Forms are sent with Enter: a click can miss while the icon font is still
// loading and the card shifts under the pointer. Every step waits on the
// state it leads to, never on time.

// Every toast the page shows, recorded as it appears: a check for a message
// does not depend on the toast still being on screen when it runs.
function recordToasts() {
  window.__zavToastLog = [];
  new MutationObserver((changes) => {
    for (const c of changes) {
      for (const n of c.addedNodes) {
        if (n.nodeType === 1 && n.classList.contains('zav-toast')) window.__zavToastLog.push(n.textContent);
      }
    }
  }).observe(document, { childList: true, subtree: true });
}

async function openApp() {
  const page = await newPage(browser);
  await page.addInitScript(recordToasts);
  // Page time runs as usual, and the test moves it on past the sign-in
  // button's cool-down and the throttle's waits instead of sitting them out.
  await page.clock.install();
  await page.goto(host.url);
  await page.waitForFunction(
    () => window.zavBoot && window.zavBoot.phase !== 'loading' && window.zavBoot.phase !== 'idle',
  );
  return page;
}

const overlayOpen = (page) => page.locator('#login-overlay').evaluate((el) => el.classList.contains('open'));
const toastTexts = (page) => page.locator('#zav-toast-stack .zav-toast:not(.leaving)').allInnerTexts();
const isActive = (page, view) => page.locator(`#view-${view}`).evaluate((el) => el.classList.contains('active'));

function waitToast(page, text) {
  return page.waitForFunction((t) => window.__zavToastLog.some((m) => m.includes(t)), text);
}

// The sign-in panel is shown and its button takes a submit again (it stays
// disabled for 3 s after each one, and Enter does nothing meanwhile).
async function signIn(page, username, password) {
  await page.locator('#auth-panel-login').waitFor();
  if (await page.locator('#login-submit').isDisabled()) await page.clock.fastForward(3000);
  await page.waitForFunction(() => !document.getElementById('login-submit').disabled);
  await page.fill('#login-username', username);
  await page.fill('#login-password', password);
  await page.press('#login-password', 'Enter');
}

async function signOut(page) {
  // Toasts from the steps before can lie over the dialog's buttons: their
  // time passes on the page's clock rather than the test's.
  await page.clock.fastForward(10000);
  await page.click('#logout-btn');
  await Promise.all([page.waitForEvent('load'), page.click('#rw-proceed')]);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await page.locator('#auth-panel-login').waitFor();
}

// Adds a user the way an older version stored it (clear password).
function addLegacyUser(page, user) {
  return page.evaluate((u) => window.dbTx('users', 'readwrite', (s) => s.add(u)), user);
}

describe('first run and sign-in', () => {
  test('a fresh database asks for the first account; the POS and the backup password follow', async () => {
    const page = await openApp();
    await page.getByText('Welcome! Create Your Account').waitFor();
    assert.equal(await overlayOpen(page), true);
    assert.equal(await page.locator('#auth-panel-login').isHidden(), true);
    await page.locator('#auth-panel-create').waitFor();

    await page.fill('#create-username', 'owner');
    await page.fill('#create-password', 'abc');
    await page.fill('#create-confirm-password', 'abc');
    await page.press('#create-confirm-password', 'Enter');
    await waitToast(page, 'Password must be at least 4 characters long.');

    await page.fill('#create-password', OWNER.password);
    await page.fill('#create-confirm-password', OWNER.password);
    await page.press('#create-confirm-password', 'Enter');
    await page.locator('#backup-pass-modal.open').waitFor();
    assert.equal(await overlayOpen(page), false);
    assert.equal(await isActive(page, 'pos'), true);
    assert.equal(await page.textContent('#active-user-name'), 'owner');
    assert.match(
      await page.inputValue('#backup-pass-value'),
      /^ZAV-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/,
    );
    assert.match(await page.textContent('#backup-pass-owner'), /^Account: owner$/);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=Save as Text File')]);
    assert.match(download.suggestedFilename(), /^ZAV_Backup_Password_\d{4}-\d{2}-\d{2}\.txt$/);
    const chunks = [];
    for await (const c of await download.createReadStream()) chunks.push(c);
    const lines = Buffer.concat(chunks).toString('utf8').split('\n');
    assert.equal(lines[2], 'Account: owner');
    assert.equal(lines[4], `Backup Password: ${await page.inputValue('#backup-pass-value')}`);

    await page.click('#backup-pass-modal .auth-primary');
    await waitToast(page, 'Please confirm that you have saved your backup password');
    assert.equal(await page.locator('#backup-pass-modal.open').count(), 1, 'unticked keeps it open');
    await closeBackupWindow(page);

    const [stored] = await allRecords(page, 'users');
    assert.match(stored.password, /^pbkdf2-sha256\$/);
    assert.equal(stored.role, 'admin');
    // (a missing favicon is the host's business, not a script error)
    assert.deepEqual(
      page.errors.filter((e) => !e.startsWith('Failed to load resource')),
      [],
    );
    await page.context().close();
  });

  test('sign out, a wrong password is refused, the right one signs in, a reload keeps the session', async () => {
    const page = await openApp();
    await createOwner(page);
    await signOut(page);
    assert.equal(await overlayOpen(page), true);
    assert.equal(await page.locator('#auth-panel-login').isVisible(), true);

    await signIn(page, OWNER.username, 'not-it');
    await waitToast(page, 'Invalid username or password.');
    assert.equal(await overlayOpen(page), true);

    await signIn(page, ` ${OWNER.username} `, OWNER.password);
    await signedIn(page);
    assert.equal(await page.textContent('#active-user-name'), 'owner');

    await page.reload();
    await signedIn(page);
    assert.equal(await overlayOpen(page), false);
    assert.equal(await page.textContent('#active-user-role'), 'admin');
    await page.context().close();
  });

  test('a backup password typed in lower case with blanks signs in once and is replaced', async () => {
    const page = await openApp();
    const backup = await createOwner(page);
    await signOut(page);
    await signIn(page, OWNER.username, `  ${backup.toLowerCase()}  `);
    await page.locator('#backup-pass-modal.open').waitFor();
    const fresh = await page.inputValue('#backup-pass-value');
    assert.notEqual(fresh, backup);
    assert.match(await page.textContent('#backup-pass-owner'), /previous one is now expired/);
    await closeBackupWindow(page);
    await signedIn(page);

    await signOut(page);
    await signIn(page, OWNER.username, backup);
    await waitToast(page, 'Invalid username or password.');
    assert.equal(await overlayOpen(page), true);
    await page.context().close();
  });

  test('a forgotten password is reset with the backup password', async () => {
    const page = await openApp();
    const backup = await createOwner(page);
    await signOut(page);
    await page.click('#auth-panel-login .auth-link');
    await page.locator('#auth-panel-forgot').waitFor();
    await page.fill('#forgot-username', OWNER.username);
    await page.fill('#forgot-backup-password', ` ${backup.toLowerCase()} `);
    await page.fill('#forgot-new-password', 'brand-new');
    await page.fill('#forgot-confirm-password', 'brand-new');
    await page.press('#forgot-confirm-password', 'Enter');
    await waitToast(page, 'Password reset successful!');
    await page.locator('#auth-panel-login').waitFor();
    await page.locator('#backup-pass-modal.open').waitFor();
    const fresh = await page.inputValue('#backup-pass-value');
    assert.notEqual(fresh, backup);
    assert.match(await page.textContent('#backup-pass-owner'), /previous one is now expired/);
    await closeBackupWindow(page);

    await signIn(page, OWNER.username, OWNER.password);
    await waitToast(page, 'Invalid username or password.');
    await signIn(page, OWNER.username, 'brand-new');
    await signedIn(page);
    const [stored] = await allRecords(page, 'users');
    assert.equal(stored.backupPassword, fresh, 'the used one is replaced by the one shown');
    await page.context().close();
  });
});

describe('roles and sessions', () => {
  test('a cashier clicking "Dashboard" is refused and stays; the legacy password is rewritten hashed', async () => {
    const page = await openApp();
    await createOwner(page);
    await addLegacyUser(page, {
      username: 'till',
      password: 'till1',
      role: 'cashier',
      backupPassword: 'ZAV-AAAA-BBBB-CCCC',
    });
    await signOut(page);
    await signIn(page, 'till', 'till1');
    await signedIn(page);
    const till = (await allRecords(page, 'users')).find((u) => u.username === 'till');
    assert.match(till.password, /^pbkdf2-sha256\$/);

    if (await page.$('#sidebar.collapsed')) await page.click('#sidebar-toggle');
    await page.click('.menu-item[data-view="dashboard"]');
    await waitToast(page, 'Access Denied');
    assert.equal(await isActive(page, 'dashboard'), false);
    assert.equal(await isActive(page, 'pos'), true);

    // Each privileged operation checks the role itself, whatever started it.
    await page.evaluate(() => window.dbTx('branches', 'readwrite', (s) => s.add({ name: 'Second Branch' })));
    page.on('dialog', (d) => d.accept());
    const guardedRecords = () =>
      page.evaluate(async () => ({
        settings: await window.getSettingsRecord(),
        branches: await window.dbTx('branches', 'readonly', (s) => s.getAll()),
        users: await window.dbTx('users', 'readonly', (s) => s.getAll()),
      }));
    const before = await guardedRecords();
    await page.evaluate(async () => {
      const set = (id, value) => {
        document.getElementById(id).value = value;
      };
      set('setting-business-name', 'Taken Over');
      set('setting-invoice-note', 'Taken over');
      set('setting-support-contact', '+44 7700 900123');
      set('new-branch-name', 'Back Room');
      await window.saveTaxConfig({ taxMode: 'inclusive' });
      await window.saveBusinessSettings();
      await window.saveInvoiceNote();
      await window.saveSupportContact();
      await window.addBranchLocation();
      await window.deleteBranchLocation(1);
      set('change-pass-user', 'owner');
      set('change-pass-old', 'x');
      set('change-pass-new', 'taken-over');
      set('change-pass-confirm', 'taken-over');
      await window.zavChangePasswordSubmit();
    });
    const after = await guardedRecords();
    assert.deepEqual(after, before);
    const log = await page.evaluate(() => window.__zavToastLog);
    assert.equal(log.filter((m) => m.includes('cannot do this')).length, 6, log.join(' | '));
    assert.ok(
      log.some((m) => m.includes('sign in as an administrator to change passwords')),
      log.join(' | '),
    );
    await page.context().close();
  });

  test('a session whose user was deleted is not restored', async () => {
    const page = await openApp();
    await createOwner(page);
    await addLegacyUser(page, {
      username: 'temp',
      password: 'temp1',
      role: 'admin',
      backupPassword: 'ZAV-AAAA-BBBB-CCCC',
    });
    await signOut(page);
    await signIn(page, 'temp', 'temp1');
    await page.waitForFunction(() => window.zavBoot.phase === 'signed-in');
    await page.evaluate(async () => {
      const users = await window.dbTx('users', 'readonly', (s) => s.getAll());
      await window.dbTx('users', 'readwrite', (s) => s.delete(users.find((u) => u.username === 'temp').id));
    });
    await page.reload();
    await page.waitForFunction(() => window.zavBoot.phase === 'signed-out');
    assert.equal(await overlayOpen(page), true);
    assert.equal(await page.evaluate(() => window.currentUser), null);
    assert.equal(await page.evaluate(() => sessionStorage.getItem('zav_session')), null);
    await page.context().close();
  });
});

describe('setting up the shop', () => {
  test('an administrator sets branding, currency, a branch and a new password', async () => {
    const page = await openApp();
    await createOwner(page);
    await page.evaluate(() => window.switchView('settings'));
    await page.locator('#branches-settings-list .set-list-row').first().waitFor();
    assert.equal(
      await page.locator('#branches-settings-list .set-list-remove').count(),
      0,
      'the only branch cannot be removed',
    );

    await page.fill('#setting-business-name', 'Corner Shop');
    await page.fill('#setting-currency-symbol', 'Rs');
    await page.click('#settings-branding .set-primary');
    await waitToast(page, 'Business settings saved successfully!');
    assert.equal(await page.textContent('#sidebar-brand-title'), 'Corner Shop');

    // A business name that is there already, in another case, is refused.
    await page.locator('#business-names-settings-list .set-list-row').first().waitFor();
    const names = await page.locator('#business-names-settings-list .set-list-name').allInnerTexts();
    await page.fill('#new-business-name', ` ${names[0].toLowerCase()} `);
    await page.click('#settings-business-names .set-secondary');
    await page.locator('#zav-toast-stack .zav-toast.t-warning', { hasText: 'already exists' }).waitFor();
    assert.deepEqual(await page.locator('#business-names-settings-list .set-list-name').allInnerTexts(), names);
    assert.equal((await allRecords(page, 'business_names')).length, names.length);

    await page.fill('#new-branch-name', '  Harbour Road ');
    await page.click('#settings-branches .set-secondary');
    await page.locator('#branches-settings-list .set-list-row').nth(1).waitFor();
    assert.deepEqual(await page.locator('#branch-selector option').allTextContents(), ['Main Branch', 'Harbour Road']);
    page.once('dialog', (d) => d.accept());
    await page.locator('#branches-settings-list .set-list-remove').nth(1).click();
    await page.waitForFunction(() => document.querySelectorAll('#branches-settings-list .set-list-row').length === 1);
    assert.deepEqual(await page.locator('#branch-selector option').allTextContents(), ['Main Branch']);

    await page.fill('#setting-invoice-note', 'Goods once sold are not returned.');
    await page.click('text=Save Invoice Note');
    await waitToast(page, 'Invoice note saved!');
    await page.fill('#setting-invoice-note', '  ');
    await page.click('text=Save Invoice Note');
    await waitToast(page, 'Invoice note cleared.');

    await page.fill('#setting-support-contact', '0300 1234567');
    await page.click('#settings-support .set-secondary');
    await waitToast(page, 'with its country code');
    await page.fill('#setting-support-contact', ' +92 300 1234567 ');
    await page.click('#settings-support .set-secondary');
    await waitToast(page, 'Support contact saved.');

    // The account search suggests users as the customer search does.
    await page.fill('#change-pass-user-search', 'own');
    await page.locator('#change-pass-user-list .dd-item').first().waitFor();
    assert.deepEqual(await page.locator('#change-pass-user-list .dd-item').allInnerTexts(), ['owner (admin)']);
    await page.click('#change-pass-user-list .dd-item');
    assert.equal(await page.inputValue('#change-pass-user'), OWNER.username);
    await page.fill('#change-pass-old', 'wrong-old');
    await page.fill('#change-pass-new', 'changed-pass');
    await page.fill('#change-pass-confirm', 'changed-pass');
    await page.press('#change-pass-confirm', 'Enter');
    await waitToast(page, 'INCORRECT OLD PASSWORD!');
    assert.equal(await page.inputValue('#change-pass-old'), '');
    await page.fill('#change-pass-old', OWNER.password);
    await page.fill('#change-pass-new', 'changed-pass');
    await page.fill('#change-pass-confirm', 'changed-pass');
    await page.press('#change-pass-confirm', 'Enter');
    await waitToast(page, 'Password successfully updated!');
    assert.equal(await page.inputValue('#change-pass-old'), '');

    await page.reload();
    await signedIn(page);
    assert.equal(await page.textContent('#sidebar-brand-title'), 'Corner Shop');
    const rec = await page.evaluate(() => window.getSettingsRecord());
    assert.equal(rec.currencySymbol, 'Rs');
    assert.equal(rec.supportContact, '+92 300 1234567');
    await page.evaluate(() => window.switchView('settings'));
    await page.waitForFunction(() => document.getElementById('setting-support-contact').value === '+92 300 1234567');
    assert.equal(rec.archiveYears, 2);
    assert.equal(rec.taxGroups.length, 2);
    await signOut(page);
    assert.equal(await page.textContent('#auth-brand-title'), 'Corner Shop', 'the sign-in card names the business');
    await signIn(page, OWNER.username, 'changed-pass');
    await signedIn(page);
    await page.context().close();
  });
});

describe('toasts and lists show names as text', () => {
  const NAME = '<img src=x onerror=alert(1)>';
  const PROBE = '<img src=x onerror="window.__ran=1">';

  test('a markup-looking name in a toast, a list or the header runs nothing', async () => {
    const page = await openApp();
    await createOwner(page);
    await page.evaluate(
      async ([a, b]) => {
        const add = (store, rec) => window.dbTx(store, 'readwrite', (s) => s.add(rec));
        const id = await add('customers', { name: a, balance: 0 });
        const customer = await window.dbTx('customers', 'readonly', (s) => s.get(id));
        window.zavToast(`Customer:\n${customer.name}`);
        window.alert(`Customer ${b} has no phone number.`);
        await Promise.all([a, b].map((name) => add('business_names', { name })));
        await add('users', { username: b, password: 'pw12', role: 'admin', backupPassword: 'ZAV-AAAA-BBBB-CCCC' });
      },
      [NAME, PROBE],
    );
    await page.evaluate(() => window.switchView('settings'));
    await page.locator('#business-names-settings-list .set-list-row').nth(2).waitFor();
    await page.focus('#change-pass-user-search');
    await page.waitForFunction(() => document.querySelectorAll('#change-pass-user-list .dd-item').length === 2);
    // Markup taken as markup would have made its elements at once.
    assert.equal(
      await page.locator('#zav-toast-stack img, #business-names-settings-list img, #change-pass-user-list img').count(),
      0,
    );
    const texts = await toastTexts(page);
    assert.ok(
      texts.some((t) => t.includes(NAME)),
      texts.join(' | '),
    );
    assert.ok(
      texts.some((t) => t.includes(PROBE)),
      texts.join(' | '),
    );
    assert.ok((await page.textContent('#business-names-settings-list')).includes(PROBE));
    assert.ok((await page.locator('#change-pass-user-list .dd-item').allInnerTexts()).includes(`${PROBE} (admin)`));

    await signOut(page);
    await signIn(page, PROBE, 'pw12');
    await signedIn(page);
    assert.equal(await page.textContent('#active-user-name'), PROBE);
    assert.equal(await page.locator('#user-role-chip img').count(), 0);
    assert.equal(await page.evaluate(() => window.__ran), undefined);
    await page.context().close();
  });

  test('a toast has its kind, title and time; the same text shows once; at most four stay', async () => {
    const page = await openApp();
    await page.evaluate(() => {
      window.zavToast('✅ Saved');
      window.alert('⚠️ CREDIT LIMIT EXCEEDED!\nCustomer: Shop 12');
    });
    const shown = await page.locator('#zav-toast-stack .zav-toast').evaluateAll((els) =>
      els.map((el) => ({
        cls: el.className,
        icon: el.querySelector('.zt-icon').className,
        td: el.style.getPropertyValue('--td'),
        title: el.querySelector('.zt-title').textContent,
        body: el.querySelector('.zt-body').textContent,
        close: el.querySelector('.zt-close').getAttribute('aria-label'),
      })),
    );
    assert.deepEqual(shown, [
      {
        cls: 'zav-toast t-success',
        icon: 'zt-icon fa-solid fa-circle-check',
        td: '3600ms',
        title: 'Success',
        body: '✅ Saved',
        close: 'Close',
      },
      {
        cls: 'zav-toast t-danger',
        icon: 'zt-icon fa-solid fa-circle-xmark',
        td: '7500ms',
        title: 'CREDIT LIMIT EXCEEDED',
        body: 'Customer: Shop 12',
        close: 'Close',
      },
    ]);
    await page.evaluate(() => {
      window.zavToast('Same text');
      window.zavToast('Same text');
    });
    assert.equal((await toastTexts(page)).filter((t) => t.includes('Same text')).length, 1);
    await page.evaluate(() => {
      for (let i = 1; i <= 5; i++) window.zavToast(`Toast ${i}`, 'info', 0);
    });
    const texts = await page.locator('#zav-toast-stack .zav-toast').allInnerTexts();
    assert.equal(texts.length, 4);
    assert.ok(!texts.some((t) => t.includes('Toast 1')), 'the oldest went');
    assert.ok(texts[3].includes('Toast 5'));
    await page.context().close();
  });

  test('holding a toast keeps it; on release it closes after the time it had left', async () => {
    const page = await openApp();
    // Page time stands still except when the test moves it.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60000);
    await page.evaluate(() => window.zavToast('Hold me to read', 'info', 2000));
    const toast = page.locator('#zav-toast-stack .zav-toast', { hasText: 'Hold me to read' });
    await page.clock.runFor(500);
    const box = await toast.locator('.zt-text').boundingBox();
    await page.mouse.move(box.x + 5, box.y + 5);
    await page.mouse.down();
    await page.clock.runFor(10000);
    assert.equal(
      await toast.evaluate((el) => el.classList.contains('paused') && !el.classList.contains('leaving')),
      true,
    );
    await page.mouse.move(5, 5); // released outside the card still counts
    await page.mouse.up();
    await page.clock.runFor(1400);
    assert.equal(
      await toast.evaluate((el) => el.classList.contains('leaving') || el.classList.contains('paused')),
      false,
    );
    await page.clock.runFor(200);
    assert.equal(await toast.evaluate((el) => el.classList.contains('leaving')), true);
    await page.clock.runFor(400);
    assert.equal(await toast.count(), 0);
    await page.context().close();
  });
});

describe('sessions that cannot be forged, and throttled sign-in', () => {
  const savedSession = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem('zav_session')));
  const setSession = (page, value) =>
    page.evaluate((v) => sessionStorage.setItem('zav_session', JSON.stringify(v)), value);

  test('a hand-written session shows the sign-in panel; a real one survives a reload', async () => {
    const page = await openApp();
    await createOwner(page);
    const real = await savedSession(page);
    assert.match(real.secret, /^[0-9a-f]{64}$/);
    assert.deepEqual(
      { ...real, secret: undefined },
      { id: real.id, username: 'owner', role: 'admin', secret: undefined },
    );

    for (const forged of [
      { id: real.id, username: 'owner', role: 'admin' },
      { ...real, secret: 'a'.repeat(64) },
    ]) {
      await setSession(page, forged);
      await page.reload();
      await page.waitForFunction(() => window.zavBoot.phase === 'signed-out');
      await page.locator('#auth-panel-login').waitFor();
      assert.equal(await overlayOpen(page), true);
      assert.equal(await page.evaluate(() => window.currentUser), null);
    }
    await signIn(page, OWNER.username, OWNER.password);
    await signedIn(page);
    await page.reload();
    await signedIn(page);
    assert.equal(await page.textContent('#active-user-role'), 'admin');
    await page.context().close();
  });

  test('sign-out in one tab ends the session in the other; its copy no longer signs in', async () => {
    const first = await openApp();
    await createOwner(first);
    const second = await first.context().newPage();
    await second.addInitScript(recordToasts);
    await second.goto(host.url);
    await signIn(second, OWNER.username, OWNER.password);
    await signedIn(second);
    const copy = await savedSession(second);

    await first.bringToFront();
    await signOut(first);
    await second.waitForFunction(() => window.zavBoot.phase === 'signed-out');
    await second.locator('#auth-panel-login').waitFor();
    assert.equal(await overlayOpen(second), true);

    await setSession(second, copy);
    await second.reload();
    await second.waitForFunction(() => window.zavBoot.phase === 'signed-out');
    assert.equal(await overlayOpen(second), true);
    await first.context().close();
  });

  test('a refused sign-in is a danger toast; repeated failures are held back, also after a reload', async () => {
    const page = await openApp();
    await createOwner(page);
    await signOut(page);
    // The button takes a submit every 3 s: by the seventh failure the next
    // attempt has to wait 4 s, longer than the button.
    for (let i = 1; i <= 7; i++) {
      await signIn(page, OWNER.username, `wrong-${i}`);
      await page
        .locator('#zav-toast-stack .zav-toast.t-danger', { hasText: 'Invalid username or password.' })
        .first()
        .waitFor();
      await page.evaluate(() => document.getElementById('zav-toast-stack').replaceChildren());
    }
    for (let round = 0; round < 2; round++) {
      await page.reload();
      await page.waitForFunction(() => window.zavBoot.phase === 'signed-out');
      await page.evaluate(() => {
        window.__zavToastLog.length = 0;
      });
      await signIn(page, OWNER.username, OWNER.password);
      await waitToast(page, 'Too many failed sign-ins');
      const log = await page.evaluate(() => window.__zavToastLog.join(' | '));
      assert.match(log, /Try again in [1-4] seconds?\./, log);
      assert.equal(await page.locator('#zav-toast-stack .zav-toast.t-danger').count(), 1);
      assert.equal(await overlayOpen(page), true, 'the right password is held back too');
    }
    const [settings] = await allRecords(page, 'settings');
    assert.deepEqual(
      settings.signInFailures.map((e) => [e.name, e.count]),
      [['owner', 7]],
    );
    await page.context().close();
  });
});

describe('what the next user finds at the till', () => {
  const TEA = {
    id: 1,
    name: 'Tea',
    category: 'Drinks',
    piecesPerCarton: 12,
    costPrice: 80,
    basePricePiece: 100,
    desiredPriceCarton: 1200,
    desiredPricePiece: 100,
    stock: 60,
    batches: [],
  };
  const BROKEN = { ...TEA, id: 2, name: 'Broken Price', basePricePiece: Number.NaN };
  const NAMELESS = { ...TEA, id: 3, name: undefined, basePricePiece: 1e308 };

  test('the header shows the display name; a broken price is marked and not sold; sign-out with a cart asks and clears it', async () => {
    const page = await openApp();
    await page.locator('#auth-panel-create').waitFor();
    await page.fill('#create-username', OWNER.username);
    await page.fill('#create-display-name', 'Ayesha Khan');
    await page.fill('#create-password', OWNER.password);
    await page.fill('#create-confirm-password', OWNER.password);
    await page.press('#create-confirm-password', 'Enter');
    await closeBackupWindow(page);
    await signedIn(page);
    assert.equal(await page.textContent('#active-user-name'), 'Ayesha Khan');

    await page.evaluate(
      async (products) => {
        await window.dbTx('products', 'readwrite', (s) => {
          for (const p of products) s.put(p);
        });
        await window.renderPOS();
      },
      [TEA, BROKEN, NAMELESS],
    );
    await page.selectOption('#pos-category-filter', '');
    const card = (name) => page.locator('.product-card', { hasText: name });
    await card('Broken Price').waitFor();
    assert.equal(await card('Broken Price').locator('.pc-price').innerText(), 'Base: —');
    assert.ok(await card('Broken Price').locator('.zav-bad-amount').getAttribute('title'));
    assert.equal(await card('(no name)').locator('.zav-bad-amount').count(), 1);
    for (const name of ['Broken Price', '(no name)']) {
      await page.evaluate(() => document.getElementById('zav-toast-stack')?.replaceChildren());
      await card(name).click();
      await page
        .locator('#zav-toast-stack .zav-toast.t-danger', { hasText: 'This product has no valid price.' })
        .waitFor();
    }
    assert.equal(await page.evaluate(() => window.cart.length), 0);
    await card('Tea').click();
    await page.locator('.cart-item', { hasText: 'Tea' }).waitFor();

    await page.clock.fastForward(10000); // the refusals' toasts go
    await page.click('#logout-btn');
    await page
      .locator('#red-warning-modal.show', { hasText: 'The cart has 1 item(s). Signing out clears it.' })
      .waitFor();
    await page.click('#rw-cancel');
    assert.equal(await page.evaluate(() => window.cart.length), 1, 'cancel keeps the cart and the sign-in');
    assert.equal(await overlayOpen(page), false);

    await signOut(page);
    assert.equal(await page.evaluate(() => localStorage.getItem('zav_cart')), null);
    await signIn(page, OWNER.username, OWNER.password);
    await signedIn(page);
    assert.equal(await page.locator('.cart-item').count(), 0, 'the next sign-in starts with an empty cart');
    await page.context().close();
  });
});
