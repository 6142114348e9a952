// The search pill: shown only for searches that take longer than 450 ms,
// then kept for at least 600 ms so it does not flicker.
import { byId } from './dom.js';

const SHOW_AFTER_MS = 450;
const MIN_VISIBLE_FROM_START_MS = 1050;
const FORCE_END_MS = 20000;

let running = 0;
let startedAt = 0;
let shown = false;
let showTimer = null;
let forceTimer = null;
let hideTimer = null;

function pill() {
  return byId('zav-search-pill');
}

function reveal(label) {
  const el = pill();
  if (!el) return;
  const text = byId('zav-search-pill-label');
  if (text) text.textContent = label;
  el.classList.add('show');
  shown = true;
}

function hide() {
  clearTimeout(hideTimer);
  hideTimer = null;
  shown = false;
  pill()?.classList.remove('show');
}

/** Counts one running search; the pill appears 450 ms later if still running. */
export function zavSearchStart(label) {
  const text = label || 'Searching...';
  running += 1;
  clearTimeout(hideTimer);
  hideTimer = null;
  if (running === 1 && !shown) {
    startedAt = Date.now();
    clearTimeout(showTimer);
    showTimer = setTimeout(() => {
      showTimer = null;
      if (running > 0) reveal(text);
    }, SHOW_AFTER_MS);
  } else if (shown) {
    const el = byId('zav-search-pill-label');
    if (el) el.textContent = text;
  }
  clearTimeout(forceTimer);
  forceTimer = setTimeout(() => zavSearchDone(true), FORCE_END_MS);
}

/** Ends one search (`force` ends them all and hides the pill at once). */
export function zavSearchDone(force) {
  running = force ? 0 : Math.max(0, running - 1);
  if (running > 0) return;
  clearTimeout(showTimer);
  clearTimeout(forceTimer);
  showTimer = null;
  forceTimer = null;
  if (!shown || force) {
    hide();
    return;
  }
  const left = MIN_VISIBLE_FROM_START_MS - (Date.now() - startedAt);
  if (left <= 0) hide();
  else if (!hideTimer)
    hideTimer = setTimeout(() => {
      if (running === 0) hide();
    }, left);
}
