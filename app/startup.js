// Start-up: from the loaded page to the sign-in screen, then the hand-off
// once a user is signed in. Later features join through the registry's
// per-screen steps and the sign-in and ready events.
import { state } from './store/state.js';
import { initDB, dbTx } from './store/db.js';
import { emit, on, EVENTS } from './lib/events.js';
import { initAuth, showLoginScreen, showLoginPanel, showOverlay, hideOverlay } from './auth/overlay.js';
import { accountsKnown, holdSignIn, signInOpen } from './auth/known-accounts.js';
import { hasSavedSession } from './auth/session.js';
import { bindAuthControls } from './auth/bindings.js';
import { showLoader, hideLoader } from './shell/loader.js';
import { say, afterPaint } from './shell/dom.js';
import { setupEventListeners } from './shell/bindings.js';
import { openSidebar } from './shell/sidebar.js';
import { loadSavedTheme, loadSoundSetting } from './shell/theme.js';
import { activeView, allScreens, switchView } from './shell/views.js';
import { setDefaultDateFilters } from './shell/date-filters.js';
import { scheduleBackgroundArchive, scheduleSlimmingCheck, startPromoExpiryWatcher } from './shell/timers.js';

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
  await initAuth();
  await seedIfEmpty('branches', { id: 1, name: 'Main Branch' });
  await seedIfEmpty('business_names', { id: 1, name: 'ZAV ENTERPRISES' });
}

async function askPersistentStorage() {
  try {
    await globalThis.navigator?.storage?.persist?.();
  } catch {
    /* the answer does not matter */
  }
}

function initFailed(err) {
  console.error('Initialization failed:', err);
  state.currentUser = null; // a session restored before the failure does not count as signed in
  // A card shown before the database opened goes: nobody signs in to a failed start.
  if (boot.phase === 'loading' && boot.signInShown) {
    hideOverlay();
    boot.signInShown = false;
  }
  boot.phase = 'failed';
  boot.error = String(err && err.message ? err.message : err);
  signInOpen(false);
  hideLoader();
  say('System initialization failed. Check console.');
}

// The shared lists (every product, customer, ...) can take seconds on years
// of data: they load behind the sign-in card, after it is painted.
async function loadSharedLists() {
  await afterPaint();
  try {
    for (const screen of allScreens()) {
      for (const step of screen.lists || []) await step();
    }
    boot.listsReady = true;
  } catch (err) {
    initFailed(err);
  }
}

let started = false;

// A profile known to hold accounts, with no session to restore, gets the
// sign-in card before the database opens; a sign-in pressed meanwhile waits.
function showEarlySignIn() {
  if (!accountsKnown() || hasSavedSession()) return false;
  holdSignIn();
  bindAuthControls();
  showLoginPanel();
  showOverlay();
  boot.signInShown = true;
  return true;
}

const STEP_NAMES = { invoices: 'Preparing invoices' };

/** The loader's line for an upgrade step: "Preparing invoices: 412,000 of 1,000,000". */
export function upgradeText({ step, done, total }) {
  const name = STEP_NAMES[step] || 'Upgrading the database';
  if (total === null || total === undefined) return `${name}...`;
  const n = (v) => Number(v).toLocaleString('en-US');
  return `${name}: ${n(Math.min(done, total))} of ${n(total)}`;
}

/** The start-up sequence; runs once per page. */
export async function zavStartup() {
  if (started) return;
  started = true;
  boot.phase = 'loading';
  let early = showEarlySignIn();
  if (!early) showLoader('Initializing Storage & Database...');
  // An upgrade can take minutes on years of invoices: the loader says how
  // far it is, and no sign-in card is offered before it ends.
  const stopUpgradeNotes = on(EVENTS.storeUpgrade, (progress) => {
    if (early) {
      hideOverlay();
      early = false;
      boot.signInShown = false;
    }
    showLoader(upgradeText(progress));
  });
  try {
    await initDB();
    stopUpgradeNotes();
    await askPersistentStorage();
    await seedDefaults();
    setupEventListeners();
    bindAuthControls();
    for (const screen of allScreens()) {
      for (const step of screen.load || []) await step();
    }
    loadSavedTheme();
    loadSoundSetting();
    for (const screen of allScreens()) await screen.start?.({ cardShown: early });
    setDefaultDateFilters();
    scheduleBackgroundArchive();
    scheduleSlimmingCheck();
  } catch (err) {
    stopUpgradeNotes();
    initFailed(err);
    return;
  }
  hideLoader();
  boot.phase = 'signed-out';
  lists = loadSharedLists(); // starts after the card below is painted
  try {
    boot.signInShown = true;
    await showLoginScreen({ alreadyShown: early });
  } catch (err) {
    console.error('Sign-in screen failed:', err);
  }
  signInOpen(true);
  startPromoExpiryWatcher();
  emit(EVENTS.ready);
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

/**
 * Runs once a user is signed in (on the sign-in event; later features such
 * as backups and recovery start on the same event); every step's failure is
 * swallowed on its own.
 */
export function initAppAfterAuth() {
  boot.phase = 'signed-in';
  guarded('Sidebar', () => openSidebar());
  // Signed in before the shared lists arrived: the POS opens once they have,
  // unless the user opened a screen meanwhile; that one stays.
  const shown = activeView();
  guarded('POS view', () =>
    lists.then(() => {
      if (boot.phase === 'signed-in' && activeView() === shown) return switchView('pos');
      return undefined;
    }),
  );
}

on(EVENTS.signedIn, initAppAfterAuth);
