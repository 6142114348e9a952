// The confirmation dialog every question of the application goes through.
// Resolves true for "Proceed Anyway", false for every way of cancelling.
import { parseConfirmMessage } from './confirm-text.js';
import { playSound } from './sound.js';
import { byId } from './dom.js';
import { emit, EVENTS } from '../lib/events.js';

let pending = null; // {resolve, onKey}

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function renderBlocks(container, blocks) {
  container.replaceChildren();
  for (const block of blocks) {
    if (block.type === 'bullets') {
      const ul = el('ul', 'rw-bullets');
      for (const item of block.items) ul.append(el('li', '', item));
      container.append(ul);
    } else if (block.type === 'row') {
      const row = el('div', 'rw-row');
      row.append(el('span', 'rw-label', block.label), el('span', 'rw-value', block.value));
      container.append(row);
    } else {
      container.append(el('p', 'rw-text', block.text));
    }
  }
}

function finish(answer) {
  if (!pending) return;
  const { resolve, onKey } = pending;
  pending = null;
  document.removeEventListener('keydown', onKey, true);
  const dialog = byId('red-warning-modal');
  if (dialog) {
    dialog.classList.remove('show');
    dialog.setAttribute('aria-hidden', 'true');
  }
  resolve(answer);
  emit(EVENTS.dialogClosed);
}

/**
 * Asks the user. `detailHtml` (trusted markup from the caller) is shown
 * under the body. Escape cancels; Left/Right move between the buttons.
 * @returns {Promise<boolean>}
 */
export function showRedWarning(message, detailHtml) {
  const dialog = byId('red-warning-modal');
  if (!dialog) return Promise.resolve(false);
  finish(false); // a newer question replaces an open one
  const parts = parseConfirmMessage(message);
  byId('rw-title').textContent = parts.title;
  byId('rw-kicker').textContent = parts.kicker;
  renderBlocks(byId('rw-body'), parts.blocks);
  const detail = byId('rw-detail');
  detail.innerHTML = detailHtml || '';
  detail.hidden = !detailHtml;
  const cancel = byId('rw-cancel');
  const proceed = byId('rw-proceed');
  return new Promise((resolve) => {
    const onKey = (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        finish(false);
        return;
      }
      if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        e.preventDefault();
        (document.activeElement === proceed ? cancel : proceed).focus();
      }
    };
    pending = { resolve, onKey };
    document.addEventListener('keydown', onKey, true);
    dialog.classList.add('show');
    dialog.setAttribute('aria-hidden', 'false');
    playSound('warning');
    setTimeout(() => {
      if (pending?.resolve === resolve) proceed.focus();
    }, 80);
  });
}

/** Wires the dialog's buttons and backdrop once. */
export function bindConfirmDialog() {
  const dialog = byId('red-warning-modal');
  if (!dialog || dialog.dataset.bound) return;
  dialog.dataset.bound = '1';
  byId('rw-proceed').addEventListener('click', () => finish(true));
  byId('rw-cancel').addEventListener('click', () => finish(false));
  byId('rw-close').addEventListener('click', () => finish(false));
  dialog.addEventListener('click', (e) => {
    if (e.target === dialog) finish(false);
  });
}
