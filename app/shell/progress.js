// The percentage overlay for long loads. It appears only after 450 ms, so a
// quick load shows nothing, and estimates the time left from its own rate.
import { byId } from './dom.js';

const REVEAL_AFTER_MS = 450;
const REDRAW_EVERY_MS = 110;
const RING = 326.73; // circumference of the ring (r = 52)

const p = {
  active: false,
  revealed: false,
  percent: 0,
  revealTimer: null,
  hideTimer: null,
  drawTimer: null,
  lastDraw: 0,
  rateFrom: null, // {t, percent} of the first update at 4 % or more
};

const overlay = () => byId('zav-progress-overlay');

function setText(id, text) {
  const el = byId(id);
  if (el) el.textContent = text;
}

function clearTimers() {
  clearTimeout(p.revealTimer);
  clearTimeout(p.hideTimer);
  clearTimeout(p.drawTimer);
  p.revealTimer = p.hideTimer = p.drawTimer = null;
}

function reveal() {
  clearTimeout(p.revealTimer);
  p.revealTimer = null;
  p.revealed = true;
  overlay()?.classList.add('show');
}

function setMark(kind) {
  const el = overlay();
  if (!el) return;
  el.classList.toggle('is-done', kind === 'done');
  el.classList.toggle('is-failed', kind === 'failed');
}

/** "~ 12s remaining" and the like; empty until there is a rate. */
export function progressTimeLeft(percent, rateFrom, now) {
  if (percent >= 96) return 'Almost there...';
  if (!rateFrom) return '';
  const seconds = (now - rateFrom.t) / 1000;
  if (seconds <= 0.6) return '';
  const rate = (percent - rateFrom.percent) / seconds;
  if (!(rate > 0)) return '';
  const left = (100 - percent) / rate;
  return left < 1.2 ? '~ a few moments left' : `~ ${Math.ceil(left)}s remaining`;
}

function draw() {
  p.lastDraw = Date.now();
  const ring = byId('zav-progress-ring');
  if (ring) ring.style.strokeDashoffset = String(RING * (1 - p.percent / 100));
  setText('zav-progress-percent', p.percent + '%');
  setText('zav-progress-eta', progressTimeLeft(p.percent, p.rateFrom, Date.now()));
}

/** Resets the overlay for a new load; `cancelable` shows its Cancel button. */
export function zavProgressStart(title, label, cancelable) {
  clearTimers();
  Object.assign(p, { active: true, revealed: false, percent: 0, lastDraw: 0, rateFrom: null });
  overlay()?.classList.remove('show');
  setMark(null);
  setText('zav-progress-title', title || 'Working...');
  setText('zav-progress-label', label || 'Preparing...');
  const cancel = byId('zav-progress-cancel');
  if (cancel) cancel.hidden = !cancelable;
  draw();
  p.revealTimer = setTimeout(reveal, REVEAL_AFTER_MS);
}

/** Moves the ring to `percent` (0-100); below 100 at most one redraw per 110 ms. */
export function zavProgressSet(percent, label) {
  if (!p.active) return;
  const value = Math.round(Math.min(100, Math.max(0, Number(percent) || 0)));
  p.percent = value;
  if (value >= 4 && !p.rateFrom) p.rateFrom = { t: Date.now(), percent: value };
  if (label) setText('zav-progress-label', label);
  const since = Date.now() - p.lastDraw;
  if (value >= 100 || since >= REDRAW_EVERY_MS) {
    clearTimeout(p.drawTimer);
    p.drawTimer = null;
    draw();
  } else if (!p.drawTimer) {
    p.drawTimer = setTimeout(() => {
      p.drawTimer = null;
      draw();
    }, REDRAW_EVERY_MS - since);
  }
}

function hideSoon(ms) {
  p.active = false;
  clearTimeout(p.hideTimer);
  p.hideTimer = setTimeout(() => {
    overlay()?.classList.remove('show');
    p.revealed = false;
  }, ms);
}

/** Finishes a load: a never-revealed overlay just closes. */
export function zavProgressDone(message) {
  if (!p.revealed) {
    zavProgressEnsureClosed();
    return;
  }
  clearTimers();
  p.percent = 100;
  draw();
  setText('zav-progress-label', message || 'Complete');
  setMark('done');
  hideSoon(950);
}

/** Reports a failed load; always shown, for 2.6 s. */
export function zavProgressFail(message) {
  clearTimers();
  reveal();
  setText('zav-progress-label', message || 'Something went wrong');
  setText('zav-progress-eta', '');
  setMark('failed');
  hideSoon(2600);
}

/** Closes the overlay at once, whatever its state. */
export function zavProgressEnsureClosed() {
  clearTimers();
  p.active = false;
  p.revealed = false;
  overlay()?.classList.remove('show');
  setMark(null);
}
