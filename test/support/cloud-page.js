// Steps on the application's page for the cloud store's browser tests.
import { until } from './browser.js';
import { OWNER } from './app-page.js';

/** Signed in again after a reload, by the form when the session did not carry over. */
export async function signInAgain(page) {
  await until(
    page,
    () => window.zavBoot?.phase === 'signed-in' || document.getElementById('login-username')?.offsetParent,
  );
  if (!(await page.evaluate(() => window.zavBoot.phase === 'signed-in'))) {
    await page.fill('#login-username', OWNER.username);
    await page.fill('#login-password', OWNER.password);
    await page.press('#login-password', 'Enter');
  }
  await until(
    page,
    () => window.zavBoot?.phase === 'signed-in' && !document.getElementById('login-overlay').classList.contains('open'),
  );
}

/** Saves the store's address, key and `tenant` in Settings; the page reloads and signs in again. */
export async function connectCloud(page, store, tenant) {
  await page.click('.menu-item[data-view="settings"]');
  await page.fill('#setting-cloud-base-url', store.url);
  await page.fill('#setting-cloud-api-key', store.key);
  await page.fill('#setting-cloud-tenant', tenant);
  await Promise.all([page.waitForEvent('load', { timeout: 15000 }), page.click('#settings-cloud-save')]);
  await signInAgain(page);
}
