// The one shared modal window. Closing fades it out; a window opened while
// the fade runs stays open.
import { byId } from './dom.js';
import { emit, EVENTS } from '../lib/events.js';

const FADE_MS = 150;
let closing = null; // {timer, first} while a fade runs

const isShown = (modal) => modal.classList.contains('show');

function restoreStyles(modal) {
  modal.classList.remove('closing');
  modal.style.pointerEvents = '';
  modal.style.backdropFilter = '';
  modal.style.opacity = '';
  modal.style.transition = '';
}

/** Puts `html` into the modal body and shows the modal. */
export function openModal(html) {
  const modal = byId('modal');
  const body = byId('modal-body');
  if (!modal || !body) return;
  body.innerHTML = html ?? '';
  if (closing) {
    clearTimeout(closing.timer);
    closing = null;
  } // a window opened during the fade stays
  restoreStyles(modal);
  nameDialog(modal.querySelector('[role="dialog"]'), body);
  modal.classList.add('show');
  modal.setAttribute('aria-hidden', 'false');
}

// Screen readers announce a window by its heading.
function nameDialog(dialog, body) {
  if (!dialog) return;
  const heading = body.querySelector('h1, h2, h3, h4, legend');
  if (heading) {
    if (!heading.id) heading.id = 'modal-title';
    dialog.setAttribute('aria-labelledby', heading.id);
    dialog.removeAttribute('aria-label');
  } else {
    dialog.removeAttribute('aria-labelledby');
    dialog.setAttribute('aria-label', 'Dialog');
  }
}

/** True while any window of the page (modal, question, overlay) is on screen. */
export function isDialogOpen() {
  if (typeof document === 'undefined') return false;
  return [...document.querySelectorAll('[aria-modal="true"]')].some((el) => el.getClientRects().length > 0);
}

/** Hides the modal at once. */
export function closeModalNow() {
  const modal = byId('modal');
  if (!modal) return;
  if (closing) {
    clearTimeout(closing.timer);
    closing = null;
  }
  restoreStyles(modal);
  modal.classList.remove('show');
  modal.setAttribute('aria-hidden', 'true');
  emit(EVENTS.dialogClosed);
}

/** Closes the modal with a short fade; a second close during the fade is ignored. */
export function closeModal() {
  const modal = byId('modal');
  if (!modal) return;
  if (!isShown(modal)) {
    closeModalNow();
    return;
  }
  if (closing) return;
  const body = byId('modal-body');
  const first = body ? body.firstElementChild : null;
  modal.classList.add('closing');
  modal.style.pointerEvents = 'none';
  modal.style.backdropFilter = 'none';
  modal.style.transition = 'opacity 0.14s ease';
  modal.style.opacity = '0';
  closing = {
    first,
    timer: setTimeout(() => {
      const still = body ? body.firstElementChild : null;
      closing = null;
      if (still === first) {
        modal.classList.remove('show');
        modal.setAttribute('aria-hidden', 'true');
      }
      restoreStyles(modal);
      if (still === first) emit(EVENTS.dialogClosed);
    }, FADE_MS),
  };
}

/** True while the modal is shown and not fading out. */
export function isModalOpen() {
  const modal = byId('modal');
  return Boolean(modal && isShown(modal) && !closing);
}

/** A click on the backdrop itself (not the window) closes the modal. */
export function onModalBackdropClick(event) {
  if (event.target === byId('modal')) closeModal();
}
