// The application shell in a real browser against the host's browser mode:
// start-up, view switching, the save guard and the progress overlay.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { COLOURED_PIXELS } from '../support/emoji.js';
import { openAsNewOwner, switchUser, waitToast } from '../support/app-page.js';

const MENU_LABELS = {
  pos: 'POS Terminal',
  invoices: 'Invoices & Drafts',
  'credit-notes': 'Credit Notes',
  dashboard: 'Dashboard',
  products: 'Products',
  inventory: 'Inventory',
  lto: 'LTO & Promos',
  customers: 'Customers',
  suppliers: 'Suppliers',
  reports: 'Reports',
  'day-closes': 'Day Closes',
  trash: 'Trash Bin',
  users: 'Users',
  tax: 'Tax Settings',
  'system-storage': 'System Storage',
  'print-settings': 'Print Settings',
  'self-orders': 'Self Orders',
  settings: 'Settings',
};
const MENU = Object.keys(MENU_LABELS);

let host;
let browser;
let page;
before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  page = await newPage(browser);
  await page.goto(host.url);
  await page.waitForFunction(() => window.zavBoot && ['signed-out', 'failed'].includes(window.zavBoot.phase));
  // Alerts are collected instead of shown, so each step can check its message.
  await page.evaluate(() => {
    window.__alerts = [];
    window.alert = (m) => window.__alerts.push(String(m));
  });
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const visibleViews = () =>
  page.evaluate(() => [...document.querySelectorAll('.view')].filter((v) => v.checkVisibility()).map((v) => v.id));

describe('start-up', () => {
  test('boots through the loader to the sign-in screen with every store created', async () => {
    const s = await page.evaluate(async () => {
      const stores = await new Promise((resolve) => {
        const q = indexedDB.open('ZAV_Enterprises_DB_v7');
        q.onsuccess = () => {
          resolve({ version: q.result.version, names: [...q.result.objectStoreNames] });
          q.result.close();
        };
      });
      return {
        phase: window.zavBoot.phase,
        signIn: window.zavBoot.signInShown,
        loaderShown: document.getElementById('loader').classList.contains('show'),
        loaderText: document.getElementById('loader-text').textContent,
        storage: document.getElementById('storage-status-header').textContent,
        menu: [...document.querySelectorAll('#sidebar-menu .menu-item')].map((m) => m.dataset.view),
        labels: Object.fromEntries(
          [...document.querySelectorAll('#sidebar-menu .menu-item')].map((m) => [
            m.dataset.view,
            m.querySelector('.menu-label').textContent,
          ]),
        ),
        collapsed: document.getElementById('sidebar').classList.contains('collapsed'),
        viewIds: [...document.querySelectorAll('.view')].map((v) => v.id),
        stores,
      };
    });
    assert.deepEqual(page.errors, []);
    assert.equal(s.phase, 'signed-out');
    assert.equal(s.signIn, true, 'showLoginScreen ran');
    assert.equal(s.loaderShown, false);
    assert.equal(s.loaderText, 'Initializing Storage & Database...');
    assert.equal(s.storage, 'Local Database');
    assert.deepEqual(s.menu, MENU);
    assert.deepEqual(s.labels, MENU_LABELS);
    assert.equal(s.collapsed, true, 'the sidebar opens only after sign-in');
    assert.deepEqual(
      s.viewIds,
      MENU.map((v) => 'view-' + v),
    );
    assert.equal(s.stores.version, 18);
    assert.equal(s.stores.names.length, 16, 'fifteen stores of records and the slim invoice copies');
    assert.deepEqual(await visibleViews(), ['view-pos']);
  });
});

describe('what start-up leaves on the page', () => {
  test('the named operations, the backup reminder elements and the settings defaults', async () => {
    const names = [
      'invalidateCache',
      'zavDateSpec',
      'zavLogsDateSpec',
      'zavSpecToRange',
      'zavSpecMatch',
      'zavCartPromoText',
      'zavFitQtyWithCtnOff',
      'setDefaultDateFilters',
      'zavGetArchiveMonths',
    ];
    const got = await page.evaluate(
      (list) => ({
        kinds: list.map((n) => typeof window[n]),
        limit: window.POS_GRID_LIMIT,
        spec: window.zavDateSpec('2025-01-01', '2025-01-31'),
        midnights: [new Date(2025, 0, 1).toISOString(), new Date(2025, 1, 1).toISOString()],
        elements: ['last-backup-info', 'backup-alert-banner'].map((id) => Boolean(document.getElementById(id))),
      }),
      names,
    );
    assert.deepEqual(
      got.kinds,
      names.map(() => 'function'),
    );
    assert.equal(got.limit, 30);
    // The page's local midnights: from the first day's up to the one after the last day.
    assert.deepEqual(got.spec, { lo: got.midnights[0], hi: got.midnights[1], hiOpen: true });
    assert.deepEqual(got.elements, [true, true]);
    const settings = await page.evaluate(() => window.dbTx('settings', 'readonly', (st) => st.get(1)));
    assert.deepEqual([settings.archiveYears, settings.archiveMonths], [2, 12]);
  });

  test('message symbols are drawn in colour by an installed emoji font', async () => {
    const counts = await page.evaluate(`(() => { ${COLOURED_PIXELS} })()`);
    assert.ok(
      counts.every((n) => n > 20),
      `coloured pixels per symbol: ${counts}`,
    );
  });
});

describe('fallback mode', () => {
  test('without IndexedDB the page runs on local storage, says so once and shows it in the header', async () => {
    const fb = await newPage(browser);
    try {
      await fb.addInitScript(() =>
        Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
      );
      await fb.goto(host.url);
      await fb.waitForFunction(() => window.zavBoot && ['signed-out', 'failed'].includes(window.zavBoot.phase));
      const s = await fb.evaluate(() => ({
        phase: window.zavBoot.phase,
        mode: window.storageMode,
        header: document.getElementById('storage-status-header').textContent,
        yellow: Boolean(document.querySelector('#storage-status-header .dot-yellow')),
        toasts: [...document.querySelectorAll('.zav-toast.t-danger')].map((t) => t.textContent),
        branches: JSON.parse(localStorage.getItem('zav_ls_branches')),
      }));
      assert.equal(s.phase, 'signed-out');
      assert.deepEqual(fb.errors, []);
      assert.equal(s.mode, 'localstorage');
      assert.equal(s.header, 'LocalStorage');
      assert.equal(s.yellow, true);
      assert.equal(s.toasts.length, 1);
      assert.match(
        s.toasts[0],
        /CRITICAL: IndexedDB unavailable\. System fell back to LocalStorage \(~5MB only\)\. HEAVY DATA WILL BE LOST\. Switch to Chrome\/Edge and restore your last backup\./,
      );
      assert.deepEqual(s.branches, [{ id: 1, name: 'Main Branch' }]);
    } finally {
      await fb.context().close();
    }
  });
});

describe('a failing start-up step', () => {
  test('stops start-up with the alert, the loader hidden and no sign-in screen', async () => {
    const bad = await newPage(browser);
    const booted = () =>
      bad.waitForFunction(() => window.zavBoot && ['signed-out', 'failed'].includes(window.zavBoot.phase));
    try {
      // A session that the next start restores before its failing step.
      await bad.goto(host.url);
      await booted();
      await bad.evaluate(async () => {
        await dbTx('users', 'readwrite', (s) =>
          s.add({ username: 'owner', role: 'admin', password: 'pw12', backupPassword: 'ZAV-AAAA-BBBB-CCCC' }),
        );
        if (!(await window.performLogin('owner', 'pw12'))) throw new Error('no session to restore');
      });
      await bad.addInitScript(() => {
        window.__alerts = [];
        // Whatever the modules put there, alert answers with the test's version.
        Object.defineProperty(window, 'alert', {
          configurable: true,
          get: () => (m) => window.__alerts.push(String(m)),
          set() {},
        });
        // The branches store cannot be read, so loading the branches fails.
        const getAll = IDBObjectStore.prototype.getAll;
        IDBObjectStore.prototype.getAll = function (...args) {
          if (this.name === 'branches') throw new Error('branches store unreadable');
          return getAll.apply(this, args);
        };
      });
      await bad.reload();
      await booted();
      const s = await bad.evaluate(() => ({
        phase: window.zavBoot.phase,
        signIn: window.zavBoot.signInShown,
        loader: document.getElementById('loader').classList.contains('show'),
        alerts: window.__alerts,
        user: window.currentUser,
      }));
      assert.deepEqual(s, {
        phase: 'failed',
        signIn: false,
        loader: false,
        alerts: ['System initialization failed. Check console.'],
        user: null,
      });
      assert.ok(
        bad.errors.some((e) => e.startsWith('Initialization failed:')),
        bad.errors.join('\n'),
      );
    } finally {
      await bad.context().close();
    }
  });
});

describe('views', () => {
  test('a view switch shows exactly one view; a cashier is refused the dashboard', async () => {
    assert.equal(await page.evaluate(() => switchView('reports')), true);
    assert.deepEqual(await visibleViews(), ['view-reports']);
    assert.equal(await page.evaluate(() => document.querySelector('.menu-item.active').dataset.view), 'reports');

    await page.evaluate(() => {
      window.__alerts = [];
    });
    await page.evaluate(() => document.querySelector('.menu-item[data-view="dashboard"]').click());
    assert.deepEqual(await page.evaluate(() => window.__alerts), ['Please sign in first.']);

    // A cashier, signed in on a page of their own.
    const till = await newPage(browser);
    try {
      await openAsNewOwner(till, host.url);
      await switchUser(till, { id: 2, username: 'cash1', password: 'cash1-pass', role: 'cashier' });
      await till.evaluate(() => document.querySelector('.menu-item[data-view="dashboard"]').click());
      await waitToast(till, '⛔ Access Denied: Your role (cashier) cannot access this.');
      assert.equal(await till.evaluate(() => switchView('dashboard')), false);
      await waitToast(till, '⛔ Access Denied: Your role (cashier) does not have permission to access this module.');
      assert.equal(await till.locator('#view-dashboard').isVisible(), false);
      await till.evaluate(() => document.querySelector('.menu-item[data-view="invoices"]').click());
      await till.locator('#view-invoices.active').waitFor();
      assert.deepEqual(
        await till.evaluate(() =>
          [...document.querySelectorAll('.view')].filter((v) => v.checkVisibility()).map((v) => v.id),
        ),
        ['view-invoices'],
      );
    } finally {
      await till.context().close();
    }
  });
});

describe('shell facilities', () => {
  test('a second click on a guarded "Save" runs the handler once', async () => {
    await page.evaluate(() => {
      // Above every overlay (the sign-in screen is up), so real clicks reach it.
      document.body.insertAdjacentHTML(
        'beforeend',
        '<form id="t-form" style="position:fixed;top:8px;left:8px;z-index:9999">' +
          '<input name="n" value="x"><button id="t-save" type="submit">Save</button></form>',
      );
      window.__runs = 0;
      window.__release = null;
      zavOnSubmit('t-form', 'Saved', () => {
        window.__runs += 1;
        return new Promise((resolve) => {
          window.__release = resolve;
        });
      });
    });
    const box = await page.locator('#t-save').boundingBox();
    await page.mouse.dblclick(box.x + box.width / 2, box.y + box.height / 2);
    await page.evaluate(() => document.getElementById('t-form').requestSubmit());
    await page.waitForFunction(() => window.__release);
    assert.equal(await page.evaluate(() => window.__runs), 1);
    assert.match(await page.locator('#t-save').innerText(), /Saving\.\.\./);
    assert.equal(await page.locator('#t-save').isDisabled(), true);

    await page.evaluate(() => window.__release());
    await page.waitForFunction(() => document.getElementById('t-save').textContent === 'Save');
    assert.equal(await page.locator('#t-save').isDisabled(), false);
    await page.click('#t-save');
    await page.waitForFunction(() => window.__runs === 2);
  });

  test('a load shorter than 450 ms never reveals the progress overlay; a longer one does', async () => {
    const run = (ms) =>
      page.evaluate(
        (loadMs) =>
          new Promise((resolve) => {
            const overlay = document.getElementById('zav-progress-overlay');
            let revealed = false;
            const seen = new MutationObserver(() => {
              revealed ||= overlay.checkVisibility();
            });
            seen.observe(overlay, { attributes: true });
            zavProgressStart('Loading', 'Reading...', true);
            zavProgressSet(50);
            setTimeout(() => {
              revealed ||= overlay.checkVisibility();
              zavProgressDone('Done');
              setTimeout(() => {
                seen.disconnect();
                zavProgressEnsureClosed();
                resolve(revealed);
              }, 600);
            }, loadMs);
          }),
        ms,
      );
    assert.equal(await run(120), false);
    assert.equal(await run(900), true);
  });

  test('a window opened during the close fade stays open; a plain close hides it', async () => {
    const state = () => page.evaluate(() => document.getElementById('modal').checkVisibility());
    await page.evaluate(() => {
      openModal('<p id="m1">one</p>');
      closeModal();
      closeModal();
      openModal('<p id="m2">two</p>');
    });
    await page.waitForTimeout(300);
    assert.equal(await state(), true);
    assert.equal(await page.locator('#modal-body').innerText(), 'two');
    await page.evaluate(() => closeModal());
    await page.waitForFunction(() => !document.getElementById('modal').checkVisibility());
  });

  test('the confirmation dialog answers by button and key', async () => {
    const ask = () =>
      page.evaluate(() => {
        window.__answer = undefined;
        showRedWarning('⚠️ DELETE USER\nUser: cash1\n• Sales stay').then((a) => {
          window.__answer = a;
        });
      });
    await ask();
    assert.equal(await page.locator('#rw-title').innerText(), 'Delete User');
    assert.equal(await page.locator('#rw-kicker').textContent(), 'Irreversible Action');
    await page.waitForFunction(() => document.activeElement?.id === 'rw-proceed');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'rw-cancel');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.__answer === false);
    await ask();
    await page.click('#rw-proceed');
    await page.waitForFunction(() => window.__answer === true);
    assert.equal(await page.locator('#red-warning-modal').isVisible(), false);
  });

  test('the tax mode and walk-in group selects save the tax configuration', async () => {
    // The tax screen is for administrators: the owner, on a page of their own.
    const admin = await newPage(browser);
    try {
      await openAsNewOwner(admin, host.url);
      await admin.evaluate(() => {
        document
          .getElementById('view-tax')
          .insertAdjacentHTML(
            'beforeend',
            '<div id="t-tax">' +
              '<select id="tax-mode-select"><option value="disabled">Disable Tax</option><option value="inclusive">Including Tax</option></select>' +
              '<select id="tax-walkin-group"><option value="">No Tax For Walk-in</option><option value="2">Tax Group 0.5% (0.5%)</option></select></div>',
          );
        const pick = (id, value) => {
          const el = document.getElementById(id);
          el.value = value;
          el.dispatchEvent(new Event('change', { bubbles: true }));
        };
        pick('tax-mode-select', 'inclusive');
        pick('tax-walkin-group', '2');
      });
      await admin.waitForFunction(async () => {
        const rec = await dbTx('settings', 'readonly', (s) => s.get(1));
        return rec?.taxMode === 'inclusive' && rec?.walkInTaxGroupId === 2;
      });
    } finally {
      await admin.context().close();
    }
  });

  test('the search pill shows only for a slow search and goes when it ends', async () => {
    const shown = () => page.evaluate(() => document.getElementById('zav-search-pill').classList.contains('show'));
    await page.evaluate(() => zavSearchStart('Searching invoices...'));
    await page.waitForTimeout(100);
    await page.evaluate(() => zavSearchDone());
    await page.waitForTimeout(500);
    assert.equal(await shown(), false);
    await page.evaluate(() => zavSearchStart('Searching invoices...'));
    await page.waitForFunction(() => document.getElementById('zav-search-pill').classList.contains('show'));
    assert.equal(await page.locator('#zav-search-pill-label').innerText(), 'Searching invoices...');
    await page.evaluate(() => zavSearchDone());
    await page.waitForFunction(() => !document.getElementById('zav-search-pill').classList.contains('show'));
  });
});
