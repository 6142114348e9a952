// Steps on a page that runs under its own content policy and reaches the
// test cloud store: the page forbids evaluating strings, so waits poll with
// until() instead of waitForFunction.
import { until } from './browser.js';
import { OWNER, sendSignUp } from './app-page.js';

/** Signed in, with the sign-in screen gone. */
export const signedInUnderPolicy = (page) =>
  until(
    page,
    () => window.zavBoot?.phase === 'signed-in' && !document.getElementById('login-overlay').classList.contains('open'),
  );

/** Creates the first owner on an empty profile once the form has the focus. */
export async function newOwnerUnderPolicy(page, url) {
  await page.goto(url);
  await until(page, () =>
    document.getElementById('create-username')?.closest('.auth-panel')?.contains(document.activeElement),
  );
  await sendSignUp(page);
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');
  await signedInUnderPolicy(page);
}

/** After a reload: the kept session, or the owner signs in again. */
export async function signInAgainUnderPolicy(page) {
  await until(
    page,
    () => window.zavBoot?.phase === 'signed-in' || document.getElementById('login-username')?.offsetParent,
  );
  if (!(await page.evaluate(() => window.zavBoot.phase === 'signed-in'))) {
    await page.fill('#login-username', OWNER.username);
    await page.fill('#login-password', OWNER.password);
    await page.press('#login-password', 'Enter');
  }
  await signedInUnderPolicy(page);
}

/** Saves the cloud store's address, key and `tenant` in Settings; the page reloads and signs in again. */
export async function connectCloud(page, store, tenant) {
  await page.click('.menu-item[data-view="settings"]');
  await page.fill('#setting-cloud-base-url', store.url);
  await page.fill('#setting-cloud-api-key', store.key);
  await page.fill('#setting-cloud-tenant', tenant);
  await Promise.all([page.waitForEvent('load', { timeout: 15000 }), page.click('#settings-cloud-save')]);
  await signInAgainUnderPolicy(page);
}

/** The same in the desktop window: saves the cloud settings, waits for the reload and signs in again. */
export async function connectCloudInWindow(desk, store, tenant) {
  await desk.eval(`
    document.querySelector('.menu-item[data-view="settings"]').click();
    const set = (id, v) => { const el = document.getElementById(id); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
    set('setting-cloud-base-url', ${JSON.stringify(store.url)});
    set('setting-cloud-api-key', ${JSON.stringify(store.key)});
    set('setting-cloud-tenant', ${JSON.stringify(tenant)});
    window.__zavBeforeSave = true;
    document.getElementById('settings-cloud-save').click();`);
  await desk.waitFor(`if (window.__zavBeforeSave) return false;
    if (window.zavBoot?.phase === 'signed-in') return true;
    const u = document.getElementById('login-username');
    if (u && u.offsetParent) {
      u.value = ${JSON.stringify(OWNER.username)}; document.getElementById('login-password').value = ${JSON.stringify(OWNER.password)};
      u.form.requestSubmit();
    }
    return false;`);
}
