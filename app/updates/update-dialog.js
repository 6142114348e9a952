// The offer dialog (overlay "zav-apk-upd", one at a time) and the host's
// progress and failure callbacks that write into it. Every text from the
// manifest is set as text, never as markup.
import { APP_VERSION } from '../lib/version.js';
import { snooze } from './update-offer.js';

export const DIALOG_ID = 'zav-apk-upd';
const DOWNLOAD_FAILED = 'Download failed. Check your internet and try again.';
const NO_INSTALLER_HERE =
  'Updates cannot be installed from the browser. Install the new version of ZAV POS on this computer, then open it again.';

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text != null) node.textContent = text;
  return node;
}

const part = (name) => document.querySelector(`#${DIALOG_ID} [data-upd="${name}"]`);

/** The status line `message` and the bar at `percent`; no number hides the bar. */
export function zavUpdSet(message, percent) {
  const status = part('status');
  if (status) status.textContent = String(message ?? '');
  const bar = part('bar');
  if (!bar) return;
  const p = Number(percent);
  bar.hidden = percent == null || !Number.isFinite(p);
  if (!bar.hidden) bar.firstElementChild.style.width = `${Math.max(0, Math.min(100, p))}%`;
}

/** Host callback: the download has reached `p` percent. */
export function zavUpdProgress(p) {
  const n = Number(p);
  if (n >= 100) zavUpdSet('Download complete. Tap Install on the next screen.', 100);
  else zavUpdSet(`Downloading update... ${n}%`, n);
}

/** Host callback: the download or the installer start failed. */
export function zavUpdFail(message) {
  const btn = part('now');
  if (btn) {
    btn.disabled = false;
    btn.textContent = 'Try Again';
  }
  zavUpdSet(message || DOWNLOAD_FAILED, null);
}

function closeDialog() {
  document.getElementById(DIALOG_ID)?.remove();
}

function updateNow(info, url) {
  const btn = part('now');
  btn.disabled = true;
  btn.textContent = 'Downloading...';
  zavUpdSet('Starting download...', 0);
  const bridge = window.ZAVStorage;
  if (bridge && typeof bridge.installUpdate === 'function') {
    bridge.installUpdate(url, info.sha256, info.sig);
    return;
  }
  window.open(url, '_blank');
  btn.disabled = false;
  btn.textContent = 'Update Now';
  zavUpdSet('Download opened in your browser. Open the file and tap Install.', null);
}

function button(text, className, name, onClick) {
  const b = el('button', className, text);
  b.type = 'button';
  b.dataset.upd = name;
  b.addEventListener('click', onClick);
  return b;
}

function buttons(info, url, browserOnly) {
  const row = el('div', 'upd-actions');
  // A browser cannot replace the program it shows: no "Update Now" there.
  if (!browserOnly) row.append(button('Update Now', 'btn btn-primary', 'now', () => updateNow(info, url)));
  if (!info.required) {
    row.append(
      button('Later', 'btn btn-secondary', 'later', () => {
        snooze(globalThis.localStorage, info.version, Date.now());
        closeDialog();
      }),
    );
  } else if (browserOnly) {
    // Closing keeps no snooze: the installed program offers it again.
    row.append(button('Close', 'btn btn-secondary', 'close', closeDialog));
  }
  return row;
}

/**
 * Shows the offer of `info` ({ version, notes, required, sha256, sig }) to
 * be downloaded from `url`. A dialog already open stays the only one.
 */
export function zavShowApkUpdate(info, url) {
  if (document.getElementById(DIALOG_ID)) return;
  const browserOnly = window.ZAVStorage?.installsUpdates === false;
  const overlay = el('div', 'upd-overlay');
  overlay.id = DIALOG_ID;
  const card = el('div', 'upd-card');
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-modal', 'true');
  const title = el('h2', 'upd-title', 'Update Available');
  title.id = `${DIALOG_ID}-title`;
  card.setAttribute('aria-labelledby', title.id);
  const icon = el('i', 'fa-solid fa-cloud-arrow-down upd-icon');
  icon.setAttribute('aria-hidden', 'true');
  card.append(icon, title, el('div', 'upd-version', `Version ${info.version} (you have ${APP_VERSION})`));
  if (info.notes) card.append(el('div', 'upd-notes', info.notes));
  const bar = el('div', 'upd-bar');
  bar.dataset.upd = 'bar';
  bar.hidden = true;
  bar.append(el('div', 'upd-fill'));
  const status = el(
    'div',
    'upd-status',
    browserOnly ? NO_INSTALLER_HERE : 'Your data stays safe. Tap Update Now, then tap Install.',
  );
  status.dataset.upd = 'status';
  status.setAttribute('aria-live', 'polite');
  card.append(bar, status, buttons(info, url, browserOnly));
  overlay.append(card);
  document.body.append(overlay);
}
