// Keeping the dashboard current after writes made elsewhere (a sale, a
// return, a payment, a stock change). While the dashboard is hidden a write
// only marks it stale: entering it redraws anyway. While it is shown, a
// burst of writes (one sale touches several stores) gives one redraw.

import { activeView } from '../../shell/views.js';

/** The stores the dashboard's figures are read from. */
const DASHBOARD_STORES = Object.freeze([
  'sales',
  'credit_notes',
  'products',
  'customers',
  'inventory_logs',
  'archived_summaries',
]);

export const REDRAW_DELAY_MS = 400;

/**
 * A refresher; `redrawWith(fn)` names the redraw (the dashboard's load).
 * `isShowing()` says whether the dashboard is the visible view of a visible page.
 */
export function dashboardRefresher({ isShowing, delayMs = REDRAW_DELAY_MS }) {
  const feeds = new Set(DASHBOARD_STORES);
  let redraw = () => {};
  let stale = false;
  let timer = null;
  let quiet = 0;

  const run = () => {
    timer = null;
    if (stale && isShowing()) redraw();
  };
  const schedule = () => {
    clearTimeout(timer);
    timer = setTimeout(run, delayMs);
  };

  return {
    redrawWith(fn) {
      redraw = fn;
    },
    /** A write to `storeNames` is starting. */
    noteWrite(storeNames) {
      if (quiet > 0 || !(storeNames || []).some((n) => feeds.has(n))) return;
      stale = true;
      if (isShowing()) schedule();
    },
    /** A load started: it reads everything written so far. */
    markFresh() {
      stale = false;
      clearTimeout(timer);
      timer = null;
    },
    /** The page or the view came into sight: redraw when something changed meanwhile. */
    wake() {
      if (stale && isShowing()) schedule();
    },
    /** Runs `fn` without its writes marking the dashboard stale (the dashboard's own). */
    own(fn) {
      quiet++;
      try {
        return fn();
      } finally {
        quiet--;
      }
    },
    isStale: () => stale,
  };
}

const dashboardShowing = () =>
  activeView() === 'dashboard' && (typeof document === 'undefined' || document.visibilityState !== 'hidden');

/** The page's one refresher. */
export const dashboardLive = dashboardRefresher({ isShowing: dashboardShowing });
