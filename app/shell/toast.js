// Toasts: every message the application shows without asking a question.
// The page's alert is routed here too, so a plain `alert(text)` anywhere in
// the application becomes a toast of that text.

import { playSound } from './sound.js';

/** Kind -> icon class, default title, default duration (ms). */
const TOAST_KINDS = Object.freeze({
  success: { icon: 'fa-circle-check', title: 'Success', duration: 3600 },
  danger: { icon: 'fa-circle-xmark', title: 'Action Required', duration: 7500 },
  warning: { icon: 'fa-triangle-exclamation', title: 'Warning', duration: 5600 },
  info: { icon: 'fa-circle-info', title: 'Notification', duration: 4400 },
  security: { icon: 'fa-shield-halved', title: 'Security Notice', duration: 9000 },
});

const MAX_TOASTS = 4;
const LEAVE_MS = 300;
const MIN_RESUME_MS = 300;

// First match wins, in this order.
const RULES = [
  ['success', /✅|success/i],
  ['danger', /🚫|⛔|CRITICAL|ERROR|FAILED|BLOCKED|INSUFFICIENT|EXCEEDED|DENIED|OVERFLOW/i],
  ['security', /🛡|SECURITY|BACKUP|RESPONSIBLE|ZAV ENTERPRISES will not/i],
  ['warning', /⚠|🔒|WARNING|ALERT|CANNOT|OVERDUE|CAUTION/i],
];

/** The kind a message without one is shown as. */
export function classifyToast(message) {
  const text = String(message ?? '');
  for (const [kind, re] of RULES) if (re.test(text)) return kind;
  return 'info';
}

/**
 * Title and body: a short first line of a several-line message becomes the
 * title (its leading marks and trailing ":!?" dropped); otherwise the kind's
 * own title and the whole text as body.
 */
export function splitToastText(message, kind) {
  const text = String(message ?? '');
  const lines = text.split(/\r?\n/).filter((l) => l.trim() !== '');
  if (lines.length > 1) {
    const title = lines[0]
      .replace(/^[^\p{L}\p{N}_]+/u, '')
      .trim()
      .replace(/[:!?]+$/, '');
    if (title.length > 2 && title.length <= 54) {
      return { title, body: lines.slice(1).join('\n').trim() };
    }
  }
  return { title: (TOAST_KINDS[kind] || TOAST_KINDS.info).title, body: text.trim() };
}

/** A known kind, else "info"; absent means "classify the text". */
function resolveKind(kind, message) {
  if (kind === undefined || kind === null || kind === '') return classifyToast(message);
  return TOAST_KINDS[kind] ? kind : 'info';
}

function resolveDuration(duration, kind) {
  if (duration === undefined || duration === null || duration === '') return TOAST_KINDS[kind].duration;
  const ms = Number(duration);
  return Number.isFinite(ms) ? ms : TOAST_KINDS[kind].duration;
}

function stackElement() {
  let stack = document.getElementById('zav-toast-stack');
  if (!stack) {
    stack = document.createElement('div');
    stack.id = 'zav-toast-stack';
    stack.setAttribute('aria-live', 'polite');
    document.body.appendChild(stack);
  }
  return stack;
}

function buildToast(kind, title, body, duration) {
  const el = document.createElement('div');
  el.className = `zav-toast t-${kind}`;
  el.setAttribute('role', kind === 'danger' ? 'alert' : 'status');
  el.style.setProperty('--td', `${Math.max(0, duration)}ms`);
  if (duration <= 0) el.classList.add('sticky');

  const icon = document.createElement('i');
  icon.className = `zt-icon fa-solid ${TOAST_KINDS[kind].icon}`;
  icon.setAttribute('aria-hidden', 'true');
  const text = document.createElement('div');
  text.className = 'zt-text';
  const t = document.createElement('div');
  t.className = 'zt-title';
  t.textContent = title;
  const b = document.createElement('div');
  b.className = 'zt-body';
  b.textContent = body;
  text.append(t, b);
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'zt-close';
  close.setAttribute('aria-label', 'Close');
  close.title = 'Close';
  close.textContent = '×';
  const bar = document.createElement('div');
  bar.className = 'zt-bar';
  el.append(icon, text, close, bar);
  return { el, close };
}

const SOUND_FOR = { danger: 'error', success: 'success' };

/**
 * Shows a toast. `kind` and `duration` are optional (classified from the
 * text, and the kind's default time; 0 or less stays until closed).
 * @returns {() => void} dismisses the toast
 */
export function zavToast(message, kind, duration) {
  const k = resolveKind(kind, message);
  const ms = resolveDuration(duration, k);
  const { title, body } = splitToastText(message, k);
  const signature = `${k}|${String(message ?? '').trim()}`;
  const stack = stackElement();

  for (const old of Array.from(stack.children)) {
    if (old.dataset.sig === signature && !old.zavGone) old.remove();
  }
  const { el, close } = buildToast(k, title, body, ms);
  el.dataset.sig = signature;
  stack.appendChild(el);
  while (stack.children.length > MAX_TOASTS) stack.firstElementChild.remove();

  let timer = null;
  let endsAt = 0;
  const start = (wait) => {
    if (ms <= 0) return;
    clearTimeout(timer);
    endsAt = Date.now() + wait;
    timer = setTimeout(dismiss, wait);
  };
  function dismiss() {
    if (el.zavGone) return;
    el.zavGone = true;
    el.dataset.gone = '1';
    clearTimeout(timer);
    el.classList.add('leaving');
    setTimeout(() => el.remove(), LEAVE_MS);
  }

  // Holding the card pauses its timer, so a long message can be read.
  let remaining = 0;
  let held = false;
  el.addEventListener('pointerdown', (ev) => {
    if (el.zavGone || close.contains(ev.target)) return;
    if (ev.pointerType === 'mouse' && ev.button !== 0) return;
    held = true;
    remaining = Math.max(MIN_RESUME_MS, endsAt - Date.now());
    clearTimeout(timer);
    el.classList.add('paused');
    try {
      el.setPointerCapture(ev.pointerId);
    } catch {
      /* pointer already gone */
    }
  });
  const release = () => {
    if (!held) return;
    held = false;
    el.classList.remove('paused');
    if (!el.zavGone) start(remaining);
  };
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) el.addEventListener(type, release);
  close.addEventListener('click', dismiss);

  start(ms);
  try {
    playSound(SOUND_FOR[k] || 'warning');
  } catch {
    /* sound is optional */
  }
  return dismiss;
}

// The platform's own alert, kept before ours replaces it.
const nativeAlert =
  typeof window !== 'undefined' && typeof window.alert === 'function' ? window.alert.bind(window) : null;

/** The platform's own alert. */
export function zavAlertNative(message) {
  if (nativeAlert) nativeAlert(message);
}

/** The page's alert: a toast of the text, or the platform's alert when that fails. */
export function zavAlert(message) {
  if (typeof document === 'undefined') return zavAlertNative(message);
  try {
    zavToast(message);
  } catch (err) {
    console.error('Toast failed:', err);
    zavAlertNative(message);
  }
}
