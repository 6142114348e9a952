// Start-up: from the loaded page to the sign-in screen, then the hand-off
// once a user is signed in. Later features are called only when present.
import { state } from './state.js';
import { initDB, dbTx } from './db.js';
import { callFacility, facility } from './hooks.js';
import { showLoader, hideLoader } from './shell/loader.js';
import { say, afterPaint } from './shell/dom.js';
import { setupEventListeners } from './shell/bindings.js';
import { openSidebar } from './shell/sidebar.js';
import { loadSavedTheme, loadSoundSetting } from './shell/theme.js';
import { switchView } from './views.js';
import { scheduleBackgroundArchive, scheduleSlimmingCheck, startPromoExpiryWatcher } from './timers.js';
import { expose } from './expose.js';

/**
 * Where start-up stands: "loading", "signed-out" (sign-in shown), "failed";
 * `listsReady` once the shared lists (products, customers, ...) are loaded.
 */
export const boot = { phase: 'idle', error: null, signInShown: false, listsReady: false };

// The shared lists, loaded behind the sign-in card; resolves (never rejects) when done.
let lists = Promise.resolve();

async function seedIfEmpty(store, record) {
  try {
    const count = await dbTx(store, 'readonly', (s) => s.count());
    if (!count) await dbTx(store, 'readwrite', (s) => s.add(record));
  } catch (err) {
    console.warn(`Seeding ${store} skipped:`, err);
  }
}

/** Restores a session, then seeds the main branch and business name on an empty database. */
export async function seedDefaults() {
  await callFacility('initAuth');
  await seedIfEmpty('branches', { id: 1, name: 'Main Branch' });
  await seedIfEmpty('business_names', { id: 1, name: 'ZAV ENTERPRISES' });
}

async function askPersistentStorage() {
  try {
    await globalThis.navigator?.storage?.persist?.();
  } catch { /* the answer does not matter */ }
}

// Each of these is awaited in turn when its owner is loaded. They are small;
// the shared lists (refreshAllData: every product, customer, ...) can take
// seconds on years of data and load behind the sign-in card instead.
const LOAD_STEPS = ['loadBranches', 'loadBusinessNames', 'loadSettingsFromDB', 'loadTaxConfig'];

function initFailed(err) {
  console.error('Initialization failed:', err);
  state.currentUser = null; // a session restored before the failure does not count as signed in
  boot.phase = 'failed';
  boot.error = String(err && err.message ? err.message : err);
  hideLoader();
  say('System initialization failed. Check console.');
}

async function loadSharedLists() {
  await afterPaint(); // the card is on screen before the big read starts
  try {
    await callFacility('refreshAllData');
    callFacility('populateCategoryFilter');
    boot.listsReady = true;
  } catch (err) {
    initFailed(err);
  }
}

let started = false;

/** The start-up sequence; runs once per page. */
export async function zavStartup() {
  if (started) return;
  started = true;
  boot.phase = 'loading';
  showLoader('Initializing Storage & Database...');
  try {
    await initDB();
    await askPersistentStorage();
    await seedDefaults();
    setupEventListeners();
    for (const step of LOAD_STEPS) await callFacility(step);
    callFacility('loadSaleTypePreference');
    loadSavedTheme();
    loadSoundSetting();
    // The tax switch's page class and the stored print settings apply from the first screen on.
    callFacility('zavApplyTaxSwitch');
    callFacility('zavPrintingStartup');
    callFacility('setDefaultDateFilters');
    scheduleBackgroundArchive();
    scheduleSlimmingCheck();
  } catch (err) {
    initFailed(err);
    return;
  }
  hideLoader();
  boot.phase = 'signed-out';
  lists = loadSharedLists(); // starts after the card below is painted
  try {
    boot.signInShown = Boolean(facility('showLoginScreen'));
    await callFacility('showLoginScreen');
  } catch (err) {
    console.error('Sign-in screen failed:', err);
  }
  startPromoExpiryWatcher();
  try { callFacility('soStartBadgePolling'); } catch (err) { console.error('Self-order polling failed:', err); }
  globalThis.dispatchEvent?.(new Event('zav:ready'));
}

// Starts one step; neither its throw nor its later rejection stops the next.
function guarded(what, fn) {
  const report = (err) => console.error(`${what} failed:`, err);
  try {
    const out = fn();
    if (out && typeof out.catch === 'function') out.catch(report);
  } catch (err) {
    report(err);
  }
}

/** Runs once a user is signed in; every step's failure is swallowed on its own. */
export function initAppAfterAuth() {
  boot.phase = 'signed-in';
  guarded('Folder backup start', () => callFacility('zavBkStart'));
  guarded('Live recovery start', () => callFacility('zavRcInit'));
  guarded('Self-order sync start', () => callFacility('startAutoSyncEngine'));
  guarded('Sidebar', () => openSidebar());
  // Signed in before the shared lists arrived: the POS opens once they have.
  guarded('POS view', () => lists.then(() => { if (boot.phase === 'signed-in') return switchView('pos'); return undefined; }));
  guarded('Update notice', () => callFacility('checkForUpdateNotification'));
}

/** True when a facility named by a later feature is loaded (for support at the console). */
export const zavHas = (name) => Boolean(facility(name));

expose({ seedDefaults, initAppAfterAuth, zavStartup, zavHas });
