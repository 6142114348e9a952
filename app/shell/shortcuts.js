// The page's keyboard: Escape closes the window on top, F1 shows the
// shortcuts. Screens add their own keys to the help with addShortcutHelp and
// handle them in their keydown bindings.
import { byId } from './dom.js';
import { closeModal, isModalOpen } from './modal.js';
import { emit, EVENTS } from '../lib/events.js';

const HELP_ID = 'zav-shortcut-help';

/** @type {Array<{section: string, keys: Array<[string, string]>}>} */
const sections = [
  {
    section: 'Everywhere',
    keys: [
      ['F1', 'Show this help'],
      ['Esc', 'Close the open window'],
    ],
  },
];

/** Adds a screen's shortcuts ([key, what it does] pairs) to the F1 help. */
export function addShortcutHelp(section, keys) {
  sections.push({ section, keys: keys.map(([key, what]) => [key, what]) });
}

/** @type {Array<() => boolean>} */
const escapeClosers = [];

/**
 * Lets a window of a higher layer close on Escape: `close` closes it when it
 * is open and returns true, else returns false.
 */
export function addEscapeCloser(close) {
  escapeClosers.push(close);
}

const helpEl = () => byId(HELP_ID);

function closeHelp() {
  const root = helpEl();
  if (!root) return false;
  root.remove();
  emit(EVENTS.dialogClosed);
  return true;
}

// Built with text nodes: the key names are ours, but the habit costs nothing.
function openHelp() {
  if (helpEl()) return;
  const root = document.createElement('div');
  root.id = HELP_ID;
  root.className = 'kb-help';
  const card = document.createElement('div');
  card.className = 'kb-help-card';
  card.setAttribute('role', 'dialog');
  card.setAttribute('aria-modal', 'true');
  card.setAttribute('aria-labelledby', 'kb-help-title');
  const title = document.createElement('h2');
  title.id = 'kb-help-title';
  title.textContent = 'Keyboard shortcuts';
  card.append(title);
  for (const { section, keys } of sections) {
    const head = document.createElement('h3');
    head.textContent = section;
    const list = document.createElement('dl');
    for (const [key, what] of keys) {
      const dt = document.createElement('dt');
      const kbd = document.createElement('kbd');
      kbd.textContent = key;
      dt.append(kbd);
      const dd = document.createElement('dd');
      dd.textContent = what;
      list.append(dt, dd);
    }
    card.append(head, list);
  }
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'btn btn-secondary kb-help-close';
  close.textContent = 'Close (Esc)';
  close.addEventListener('click', closeHelp);
  card.append(close);
  root.append(card);
  root.addEventListener('click', (e) => {
    if (e.target === root) closeHelp();
  });
  document.body.append(root);
  close.focus();
}

/**
 * The page-wide keys, before the screens see the event: F1 and Escape.
 * Returns true when the key was taken. A window that handles its own
 * Escape (the question, the camera) or an open list marks it handled first.
 */
export function onShellKey(event) {
  if (event.key === 'F1') {
    event.preventDefault();
    if (!closeHelp()) openHelp();
    return true;
  }
  if (event.key !== 'Escape' || event.defaultPrevented) return false;
  let taken = closeHelp() || escapeClosers.some((close) => close());
  if (!taken && isModalOpen()) {
    closeModal();
    taken = true;
  }
  if (taken) event.preventDefault();
  return taken;
}
