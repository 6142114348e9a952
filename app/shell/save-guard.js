// The save guard: one save at a time per form or button, the button reads
// "Saving..." meanwhile, and a failure becomes a toast instead of a throw.
import { afterPaint, byId } from './dom.js';
import { isModalOpen } from './modal.js';
import { zavToast } from './toast.js';

const busy = new Set();
const SAVING_HTML = '<i class="fa-solid fa-spinner fa-spin" aria-hidden="true"></i> Saving...';

/**
 * Runs `fn` unless a run with the same key is still going (then does
 * nothing and resolves undefined). Errors from `fn` propagate.
 */
export async function zavSingleRun(key, button, fn) {
  if (busy.has(key)) return undefined;
  busy.add(key);
  const saved = button ? { html: button.innerHTML, disabled: button.disabled } : null;
  if (button) {
    button.disabled = true;
    button.classList.add('is-saving');
    button.innerHTML = SAVING_HTML;
  }
  try {
    await afterPaint();
    return await fn();
  } finally {
    busy.delete(key);
    if (button) {
      button.innerHTML = saved.html;
      button.disabled = saved.disabled;
      button.classList.remove('is-saving');
    }
  }
}

function reportFailure(err) {
  console.error('[ZAV] Save failed:', err);
  const detail = err && err.message ? err.message : 'Unexpected error. Please try again.';
  zavToast('Could not save\n' + detail, 'danger');
}

const bound = new WeakMap(); // element -> current handler

/**
 * Guards a form's submit: the handler runs once per submit under the guard;
 * when it returns with the modal closed (or closing) `successMsg` is shown.
 */
export function zavOnSubmit(formId, successMsg, handler) {
  const form = byId(formId);
  if (!form) return false;
  const first = !bound.has(form);
  bound.set(form, handler);
  if (!first) return true;
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    const button = form.querySelector('button[type="submit"], input[type="submit"], button:not([type])');
    const key = 'form:' + formId;
    if (busy.has(key)) return;
    form.classList.add('zav-saving');
    zavSingleRun(key, button, async () => {
      try {
        await bound.get(form).call(form, event);
        if (successMsg && !isModalOpen()) zavToast(successMsg, 'success');
      } catch (err) {
        reportFailure(err);
      }
    }).finally(() => form.classList.remove('zav-saving'));
  });
  return true;
}

/** The same guard for a button, keyed by the button. */
export function zavOnClick(buttonId, handler) {
  const button = byId(buttonId);
  if (!button) return false;
  const first = !bound.has(button);
  bound.set(button, handler);
  if (!first) return true;
  button.addEventListener('click', (event) => {
    event.preventDefault();
    zavSingleRun('click:' + buttonId, button, async () => {
      try {
        await bound.get(button).call(button, event);
      } catch (err) {
        reportFailure(err);
      }
    });
  });
  return true;
}
