// The views of the shell: who may open each and what entering it runs, as the
// screen registry (app/screens.js) describes them.
import { zavLoadCancel } from './load-cancel.js';
import { getCurrentUserRole } from '../store/current-user.js';
import { say } from './dom.js';
import { emit, EVENTS } from '../lib/events.js';

/**
 * @typedef {object} Screen
 * @property {string} id view id: the section is `#view-<id>`
 * @property {{label: string, icon: string, badgeId?: string}} menu its menu entry
 * @property {'any'|'admin'|'cashier'} roles "any" = every role, "cashier" = cashier and admin, "admin" = admin only
 * @property {() => any} [enter] runs on entering the view
 * @property {Array<() => any>} [load] start-up: awaited in registry order, before any `start`
 * @property {(at: {cardShown: boolean}) => any} [start] start-up: after every screen's `load`; `cardShown`
 *   when the sign-in card is already on screen
 * @property {Array<() => any>} [lists] the shared lists: awaited in registry order behind the sign-in card
 * @property {{click?: Function, change?: Function, input?: Function, submit?: Function, keydown?: Function}} [bindings]
 *   page-wide delegated handlers; each returns true when the event was its own
 */

/** @type {Screen[]} in menu order */
let screens = [];

/** Takes the registry's screens, in menu order. */
export function setScreens(list) {
  screens = [...list];
}

/** The registered screens, in menu order. */
export const allScreens = () => screens;

const screenOf = (view) => screens.find((s) => s.id === view);

/** Admin: every view; cashier: the views open to cashiers; others nothing. */
export function canAccessView(view) {
  const role = getCurrentUserRole();
  if (role === 'admin') return true;
  const roles = screenOf(view)?.roles;
  if (role === 'cashier') return roles === 'any' || roles === 'cashier';
  return false;
}

/** The id of the view now shown. */
export function activeView() {
  if (typeof document === 'undefined') return null;
  const el = document.querySelector('.view.active');
  return el ? el.id.replace(/^view-/, '') : null;
}

/** Entrance delays for the cards of a view, set 50 ms after entry. */
export function staggerCards(selector, stepMs) {
  if (typeof document === 'undefined') return;
  setTimeout(() => {
    document.querySelectorAll(selector).forEach((card, i) => {
      card.style.animationDelay = `${i * stepMs}ms`;
    });
  }, 50);
}

/** Shows one view and runs its entry; refused views alert and change nothing. */
export function switchView(view) {
  zavLoadCancel(false);
  if (!canAccessView(view)) {
    say(
      '⛔ Access Denied: Your role (' +
        (getCurrentUserRole() || 'Unknown') +
        ') does not have permission to access this module.',
    );
    return false;
  }
  const target = document.getElementById('view-' + view);
  if (!target) {
    console.warn('No such view:', view);
    return false;
  }
  for (const el of document.querySelectorAll('.view')) {
    const on = el === target;
    el.classList.toggle('active', on);
    el.hidden = !on;
  }
  for (const item of document.querySelectorAll('.menu-item[data-view]')) {
    item.classList.toggle('active', item.dataset.view === view);
  }
  try {
    const run = screenOf(view)?.enter?.();
    if (run && typeof run.catch === 'function') run.catch((err) => console.error(`Opening ${view} failed:`, err));
  } catch (err) {
    console.error(`Opening ${view} failed:`, err);
  }
  emit(EVENTS.viewShown, view);
  return true;
}
