// The page's event bus: notices that travel up or sideways (a store was
// written, a user signed in, the catalogue changed, an offer expired). The
// sender does not know who listens; a listener's failure stays its own.
// It has no DOM, so every layer from the store up can send on it.

/** The notices in use, by name. */
export const EVENTS = Object.freeze({
  /** (message, kind, ms): something the user should be told; the shell shows it as a toast */
  notice: 'notice',
  /** (storeNames): a write to these stores is about to start */
  storeWritten: 'store:written',
  /** (marks): a write committed; which keys of which stores it changed (store/db-marks.js) */
  storeCommitted: 'store:committed',
  /** (storeNames): the write told by storeWritten is over, committed or not */
  storeWriteEnded: 'store:write-ended',
  /** ({step, done, total}): a database upgrade is working on `step` ("invoices"); total null until counted */
  storeUpgrade: 'store:upgrade',
  /** (): storage changed between the database and the local fallback */
  storageMode: 'store:mode',
  /** (): a user signed in; the work after sign-in may start */
  signedIn: 'auth:signed-in',
  /** (): the first account was made to restore a backup into; the restore opens */
  restoreRequested: 'auth:restore-requested',
  /** (username): an administrator added this user */
  userAdded: 'auth:user-added',
  /** (username): an administrator deleted this user */
  userDeleted: 'auth:user-deleted',
  /** (username): a user's backup password was set; a listener reads the user record for what it needs */
  backupPasswordSet: 'auth:backup-password-set',
  /** (elementId): an element is about to be revealed; a view with tabs opens the one holding it */
  reveal: 'view:reveal',
  /** (viewId): a screen was switched to and shown */
  viewShown: 'view:shown',
  /** (): start-up finished; the sign-in screen is up */
  ready: 'app:ready',
  /** (): promotion states changed as offers expired or began */
  offersChanged: 'offers:changed',
  /** (): the shared lists (products, customers, ...) were loaded into the state */
  listsLoaded: 'lists:loaded',
  /** (): the tax configuration was saved */
  taxChanged: 'settings:tax-changed',
  /** (branch): the working branch changed */
  branchChanged: 'settings:branch-changed',
  /** (): the first dead-stock build is running in the background */
  deadStockPending: 'deadstock:pending',
  /** (total): the POS totals panel shows a new total */
  cartTotals: 'pos:totals',
  /** (): the POS price mode (B2C) switched; the cart is drawn again */
  priceModeChanged: 'pos:price-mode',
  /** (): a window of the page closed; the screen under it may take the focus back */
  dialogClosed: 'shell:dialog-closed',
});

const listeners = new Map();

/** Listens for `name`; returns the function that stops listening. */
export function on(name, fn) {
  if (typeof fn !== 'function') throw new TypeError(`listener for ${name} must be a function`);
  if (!listeners.has(name)) listeners.set(name, new Set());
  listeners.get(name).add(fn);
  return () => listeners.get(name)?.delete(fn);
}

/**
 * Tells every listener of `name`, in the order they started listening.
 * Returns how many listened; a throw or rejection is logged, not passed on.
 */
export function emit(name, ...args) {
  const set = listeners.get(name);
  if (!set) return 0;
  for (const fn of [...set]) {
    const report = (err) => console.error(`Listener of ${name} failed:`, err);
    try {
      const out = fn(...args);
      if (out && typeof out.catch === 'function') out.catch(report);
    } catch (err) {
      report(err);
    }
  }
  return set.size;
}
