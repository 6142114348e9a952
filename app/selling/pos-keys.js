// The till by keyboard and scanner: the POS shortcuts, the scans typed while
// no field has the focus, and the rule that the product search has the focus
// whenever the POS is shown and nothing else is in use.
import { byId } from '../shell/dom.js';
import { activeView } from '../shell/views.js';
import { isDialogOpen } from '../shell/modal.js';
import { addShortcutHelp } from '../shell/shortcuts.js';
import { createScanDetector } from '../lib/scan-detector.js';
import { on, EVENTS } from '../lib/events.js';
import { POS_IDS } from './pos-state.js';
import { handleMergedSearchEnter } from './pos-products.js';

/** The POS keys: [key, control id, its name, what the help says]. */
export const POS_KEYS = Object.freeze([
  ['F2', POS_IDS.search, 'Product search', 'Product search'],
  ['F4', POS_IDS.customerSearch, 'Customer', 'Customer'],
  ['F8', POS_IDS.payment, 'Payment method', 'Payment method (again: the next one)'],
  ['F9', POS_IDS.complete, 'Complete & Print', 'Complete & Print'],
  ['F10', POS_IDS.saveDraft, 'Save Draft', 'Save Draft'],
]);

addShortcutHelp('POS Terminal', [
  ...POS_KEYS.map(([key, , , help]) => [key, help]),
  ['Scanner', 'Adds the product, wherever the focus is'],
]);

const NOT_TEXT = new Set(['button', 'checkbox', 'radio', 'submit', 'reset', 'file', 'range', 'color', 'image']);

/** Whether `el` takes typed text (the scanner's keys are then its own). */
export function isTextField(el) {
  if (!el || !el.tagName) return false;
  if (el.isContentEditable || el.tagName === 'TEXTAREA') return true;
  return el.tagName === 'INPUT' && !NOT_TEXT.has(String(el.type).toLowerCase());
}

const posShown = () => activeView() === 'pos';

/** Puts the focus into the product search when the POS is shown and no field or window is in use. */
export function focusPosSearch() {
  if (!posShown() || isDialogOpen()) return;
  const now = document.activeElement;
  if (now && now !== document.body && (isTextField(now) || now.tagName === 'SELECT')) return;
  byId(POS_IDS.search)?.focus();
}

/** The same, once the current event and what it started have run. */
export function focusPosSearchSoon() {
  setTimeout(focusPosSearch, 0);
}

on(EVENTS.dialogClosed, focusPosSearchSoon);

// Titles name the keys, so a cashier finds them by pointing; screen readers read them too.
export function showKeysInTitles() {
  for (const [key, id, name] of POS_KEYS) {
    const el = byId(id);
    if (el && !el.dataset.keyTitle) {
      el.dataset.keyTitle = key;
      el.title = `${el.title || name} (${key})`;
      el.setAttribute('aria-keyshortcuts', key);
    }
  }
}

// F8 on the payment choice moves to the next method, as a change by hand would.
function nextPayment(select) {
  if (document.activeElement !== select) {
    select.focus();
    return;
  }
  const options = [...select.options].filter((o) => !o.disabled);
  const i = options.findIndex((o) => o.value === select.value);
  select.value = options[(i + 1) % options.length].value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

function shortcut(event) {
  const entry = POS_KEYS.find(([key]) => key === event.key);
  if (!entry || event.ctrlKey || event.altKey || event.metaKey) return false;
  event.preventDefault();
  const el = byId(entry[1]);
  if (!el || el.closest('[hidden]')) return true;
  if (el.tagName === 'BUTTON') el.click();
  else if (el.tagName === 'SELECT') nextPayment(el);
  else {
    el.focus();
    el.select?.();
  }
  return true;
}

const scans = createScanDetector();

// A scan typed while no text field had the focus goes into the search as if
// typed there. The search itself is watched too: when the focus comes back to
// it in the middle of a burst, the first keys are not lost.
function takeScan(event) {
  const t = event.target;
  const code = scans.key(event.key, event.timeStamp, isTextField(t) && t.id !== POS_IDS.search);
  if (code === null) return false;
  event.preventDefault();
  const search = byId(POS_IDS.search);
  if (!search) return false;
  search.focus();
  search.value = code;
  handleMergedSearchEnter();
  return true;
}

/** The POS's keydown: shortcuts and scans while the POS is shown and no window is open. */
export function onPosKey(event) {
  if (!posShown() || isDialogOpen()) return false;
  return shortcut(event) || takeScan(event);
}
