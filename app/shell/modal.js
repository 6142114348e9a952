// The one shared modal window. Closing fades it out; a window opened while
// the fade runs stays open.
import { byId } from './dom.js';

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
  modal.classList.add('show');
  modal.setAttribute('aria-hidden', 'false');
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
