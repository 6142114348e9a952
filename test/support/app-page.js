// Steps on the application's page that several browser tests take.

/** Runs an async function body in the page; resolves with its value. */
export const runScript = (page, body) => page.evaluate(`(async () => {${body}\n})()`);

/** Waits until a toast with `text` is on screen. */
export const waitToast = (page, text) =>
  page.locator('#zav-toast-stack .zav-toast', { hasText: text }).first().waitFor();

/** Every record of a store, read through the page's database. */
export const allRecords = (page, store) => page.evaluate((s) => window.dbTx(s, 'readonly', (st) => st.getAll()), store);

/** One record of a store by key, read through the page's database. */
export const getRecord = (page, store, key) =>
  page.evaluate(([s, k]) => window.dbTx(s, 'readonly', (st) => st.get(k)), [store, key]);

export const OWNER = { username: 'owner', password: 'owner-pass' };

/** Signed in, with the sign-in screen gone. */
export const signedIn = (page) =>
  page.waitForFunction(
    () => window.zavBoot.phase === 'signed-in' && !document.getElementById('login-overlay').classList.contains('open'),
  );

/** The page loaded again and signed in, through the card unless the session stayed. */
export async function reloadSignedIn(page) {
  await page.reload();
  await page.waitForFunction(() => ['signed-out', 'signed-in'].includes(window.zavBoot?.phase));
  if (await page.evaluate(() => window.zavBoot.phase === 'signed-out')) {
    await page.fill('#login-username', OWNER.username);
    await page.fill('#login-password', OWNER.password);
    await page.press('#login-password', 'Enter');
  }
  await signedIn(page);
}

/** Ticks "I have saved it" and closes the backup password window. */
export async function closeBackupWindow(page) {
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');
  await page.waitForFunction(() => !document.getElementById('backup-pass-modal').classList.contains('open'));
}

/** Sends the first run's sign-up form for the owner; resolves with the backup password its window shows. */
export async function sendSignUp(page) {
  await page.locator('#auth-panel-create').waitFor();
  await page.fill('#create-username', OWNER.username);
  await page.fill('#create-password', OWNER.password);
  await page.fill('#create-confirm-password', OWNER.password);
  await page.press('#create-confirm-password', 'Enter');
  await page.locator('#backup-pass-modal.open').waitFor();
  return page.inputValue('#backup-pass-value');
}

/**
 * Creates the first run's owner account and closes the backup password window;
 * returns the backup password it showed. The form is sent with Enter: a click
 * can miss while the icon font is still loading and the card shifts.
 */
export async function createOwner(page) {
  const backup = await sendSignUp(page);
  await closeBackupWindow(page);
  await signedIn(page);
  return backup;
}

/**
 * Opens the app on an empty database and creates the owner once the sign-up
 * form has the focus (typing earlier can lose the first keys).
 */
export async function openAsNewOwner(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await page.waitForFunction(() =>
    document.getElementById('create-username')?.closest('.auth-panel')?.contains(document.activeElement),
  );
  await createOwner(page);
}

/** Puts records into the page's database: `{ storeName: [record, ...] }`. */
export const putRecords = (page, byStore) =>
  page.evaluate(async (stores) => {
    for (const [name, records] of Object.entries(stores)) {
      await window.dbTx(name, 'readwrite', (s) => records.forEach((r) => s.put(r)));
    }
  }, byStore);

/** Sells `pieces` of the product with `barcode` on the POS screen, paid by `method`. */
export async function sellOnPos(page, { barcode, name }, pieces, method) {
  await page.fill('#pos-search', barcode);
  await page.press('#pos-search', 'Enter');
  const input = page.locator('.cart-item', { hasText: name }).locator('.ci-pcs');
  await input.fill(String(pieces));
  await input.press('Enter');
  await page.selectOption('#pos-payment-method', method);
  await page.click('#btn-complete-sale');
  await saleSettled(page);
}

/**
 * The sale is done and its paper printed: the cart is empty and no print is
 * under way (a print dialog pauses the page and would drop the next click).
 */
export const saleSettled = (page) =>
  page.waitForFunction(() => window.cart.length === 0 && !document.documentElement.hasAttribute('data-printing'));

/** An administrator adds a user on the Users screen and closes the backup password window. */
export async function addUserOnScreen(page, { username, password, role }) {
  await page.click('.menu-item[data-view="users"]');
  await page.locator('#view-users.active').waitFor();
  await page.click('#btn-add-user');
  await page.fill('#u-username', username);
  await page.fill('#u-password', password);
  await page.selectOption('#u-role', role);
  await page.click('#u-save');
  await page.locator('#backup-pass-modal.open').waitFor();
  await closeBackupWindow(page);
}

/** Signs out through the header's button and its confirmation, then signs in as `username`. */
export async function signInAs(page, username, password) {
  await describingFailure(page, 'signing out', async () => {
    await page.click('#logout-btn');
    await page.locator('#red-warning-modal.show', { hasText: 'SIGN OUT' }).waitFor();
    await page.click('#rw-proceed');
    await page.waitForFunction(() => window.zavBoot?.phase === 'signed-out', null, { timeout: 20000 });
  });
  await page.fill('#login-username', username);
  await page.fill('#login-password', password);
  await page.press('#login-password', 'Enter');
  await describingFailure(page, `signing in as ${username}`, () => signedIn(page));
}

/**
 * Adds `user` ({username, password, role}; the password kept in clear, as an
 * older version stored it), signs the current user out through the header and
 * signs `user` in through the card.
 */
export async function switchUser(page, user) {
  await page.evaluate((u) => window.dbTx('users', 'readwrite', (s) => s.put(u)), {
    backupPassword: 'ZAV-AAAA-BBBB-CCCC',
    ...user,
  });
  await page.click('#logout-btn');
  await Promise.all([page.waitForEvent('load'), page.click('#rw-proceed')]);
  await page.waitForFunction(() => window.zavBoot && window.zavBoot.phase === 'signed-out');
  await page.locator('#auth-panel-login').waitFor();
  await page.fill('#login-username', user.username);
  await page.fill('#login-password', user.password);
  await page.press('#login-password', 'Enter');
  await signedIn(page);
}

/** What the page shows now: its phase, the active view and its busy marks, an open question, the toasts and the page's errors. */
async function pageState(page) {
  const seen = await page
    .evaluate(() => ({
      phase: window.zavBoot?.phase,
      view: document.querySelector('.view.active')?.id || null,
      reports: ['aria-busy', 'data-report'].map((a) => document.getElementById('view-reports')?.getAttribute(a)),
      question: document.querySelector('#red-warning-modal.show')?.textContent.trim() || null,
      toasts: [...document.querySelectorAll('#zav-toast-stack .zav-toast')].map((t) => t.textContent.trim()),
      toastsSeen: window.__zavSeen?.toasts.slice(-5),
      lastClicks: window.__zavSeen?.clicks.map((c) => c.on),
    }))
    .catch((err) => ({ unreadable: String(err) }));
  return JSON.stringify({ ...seen, errors: page.errors || [] });
}

/** Runs the steps `fn`; when they fail, the error says what the page showed then. */
async function describingFailure(page, what, fn) {
  try {
    return await fn();
  } catch (err) {
    throw new Error(`${what} failed (${err.message.split('\n')[0]}); the page showed ${await pageState(page)}`, {
      cause: err,
    });
  }
}

/**
 * Generates the report `type` on the Reports screen with its Generate button
 * and waits until the screen says it is drawn; a report that never arrives
 * fails with what the page showed instead.
 */
export async function generateReportOnScreen(page, type) {
  await page.selectOption('#report-type', type);
  const drawn = () => page.locator(`#view-reports[data-report="${type}"]:not([aria-busy])`).waitFor({ timeout: 10000 });
  const mark = await page.evaluate(() => window.__zavSeen?.total ?? 0);
  await page.click('#report-generate');
  try {
    await drawn();
    return;
  } catch (err) {
    // Once in a while the headless browser never hands the click to the page;
    // only then is Generate pressed again. A press the page saw must draw.
    const reached = await page.evaluate(
      (n) => window.__zavSeen?.clicks.some((c) => c.n > n && c.on.includes('#report-generate')),
      mark,
    );
    if (reached)
      throw new Error(`the report "${type}" was not drawn; the page showed ${await pageState(page)}`, { cause: err });
  }
  await page.click('#report-generate');
  await describingFailure(page, `the report "${type}" (pressed twice: the first click never reached the page)`, drawn);
}

/** Opens the System Storage screen by its menu entry, then one of its tabs. */
export async function openStorage(page, tab) {
  await page.click('#sidebar-menu .menu-item[data-view="system-storage"]');
  await page.locator('#view-system-storage.active').waitFor();
  await page.click(`#view-system-storage [data-sto-tab="${tab}"]`);
  await page.locator(`#view-system-storage [data-sto-pane="${tab}"]:not([hidden])`).waitFor();
}
