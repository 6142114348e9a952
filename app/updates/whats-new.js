// The what's-new notice: shown once per installed version, after sign-in.
import { state } from '../store/state.js';
import { APP_VERSION } from '../lib/version.js';
import { playSound } from '../shell/sound.js';
import { APP_UPDATE_DATE, WHATS_NEW, itemStyle } from './whats-new-items.js';

export const SEEN_KEY = 'zav_seen_app_version';
const OVERLAY_ID = 'whats-new-overlay';

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text != null) node.textContent = text;
  return node;
}

function icon(name) {
  const i = el('i', `fa-solid fa-${name}`);
  i.setAttribute('aria-hidden', 'true');
  return i;
}

/** Remembers that this version's notice was closed. */
export function markVersionSeen() {
  try {
    localStorage.setItem(SEEN_KEY, APP_VERSION);
  } catch {
    /* storage refused: the notice shows again next time, nothing worse */
  }
}

/** Closes the notice; it does not come back for this version. */
export function closeWhatsNew() {
  document.getElementById(OVERLAY_ID)?.remove();
  markVersionSeen();
}

function itemRow(item) {
  const s = itemStyle(item.type);
  const row = el('li', 'wn-item');
  row.style.setProperty('--wn-color', s.color);
  const badge = el('span', 'wn-label');
  badge.append(icon(s.icon), document.createTextNode(` ${s.label}`));
  row.append(badge, el('div', 'wn-item-title', item.title), el('div', 'wn-item-text', item.text));
  return row;
}

/** Shows the notice of this version. */
export function showWhatsNewModal() {
  if (document.getElementById(OVERLAY_ID)) return;
  const overlay = el('div', 'wn-overlay');
  overlay.id = OVERLAY_ID;
  const card = el('div', 'wn-card');
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-modal', 'true');
  const heading = el('h2', 'wn-heading', 'Your Software Has Been Updated!');
  heading.id = `${OVERLAY_ID}-heading`;
  card.setAttribute('aria-labelledby', heading.id);
  const badges = el('div', 'wn-badges');
  badges.append(el('span', 'wn-badge', `Version ${APP_VERSION}`), el('span', 'wn-badge', APP_UPDATE_DATE));
  const list = el('ul', 'wn-list');
  list.append(...WHATS_NEW.map(itemRow));
  const ok = el('button', 'btn btn-primary wn-continue', 'Great, Continue to POS');
  ok.type = 'button';
  ok.addEventListener('click', closeWhatsNew);
  card.append(
    icon('gift'),
    heading,
    el('div', 'wn-business', state.currentBusinessTitle),
    badges,
    el('h3', 'wn-section', 'What is New in This Version'),
    list,
    ok,
    el('div', 'wn-foot', 'This announcement appears only once for each new version.'),
  );
  overlay.append(card);
  document.body.append(overlay);
  playSound('success');
}

/** After sign-in: the sidebar's version tag, and the notice unless this version's was closed. */
export function checkForUpdateNotification() {
  const tag = document.getElementById('sidebar-version-tag');
  if (tag) tag.textContent = `v${APP_VERSION}`;
  let seen = null;
  try {
    seen = localStorage.getItem(SEEN_KEY);
  } catch {
    /* no storage: show it */
  }
  if (seen !== APP_VERSION) showWhatsNewModal();
}
