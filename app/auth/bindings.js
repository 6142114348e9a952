// The sign-in card's forms and links, the backup password window and the
// sign-out button, bound once at start-up.
import { say } from '../shell/dom.js';
import { playSound } from '../shell/sound.js';
import { actionHandler } from '../shell/actions.js';
import { performLogin, zavConfirmSignOut, zavCreateAccountSubmit, zavForgotPasswordSubmit } from './forms.js';
import { showForgotPasswordPanel, showLoginPanel, togglePassVis } from './overlay.js';
import { closeBackupPasswordModal, copyBackupPassword, downloadBackupPassword } from './backup-modal.js';
import { signInReady } from './known-accounts.js';

function fieldOf(form, selectors) {
  for (const s of selectors) {
    const el = form.querySelector(s);
    if (el) return el;
  }
  return null;
}

async function onSignIn(form) {
  const user = fieldOf(form, ['#login-username', '[name="username"]', 'input[type="text"]']);
  const pass = fieldOf(form, ['#login-password', '[name="password"]', 'input[type="password"]']);
  const username = user ? user.value.trim() : '';
  const password = pass ? pass.value : '';
  if (!username || !password) {
    playSound('error');
    say('Enter username and password.');
    return;
  }
  const button = form.querySelector('button[type="submit"], button:not([type])');
  if (button) {
    const label = button.innerHTML;
    button.disabled = true;
    button.textContent = 'Authenticating...';
    setTimeout(() => {
      button.disabled = false;
      button.innerHTML = label;
    }, 3000);
  }
  try {
    // Shown before the database opened: wait for it; a failed start-up has said so.
    if (!(await signInReady())) return;
    const ok = await performLogin(username, password);
    if (!ok) playSound('error');
  } catch (err) {
    console.error('Login failed:', err);
    playSound('error');
    say('Login failed.');
  }
}

const SCOPE = '#login-overlay, #backup-pass-modal';
const clicks = actionHandler('click', SCOPE, {
  togglePassVis: () => togglePassVis(),
  showForgotPasswordPanel: () => showForgotPasswordPanel(),
  showLoginPanel: () => showLoginPanel(),
  copyBackupPassword: () => copyBackupPassword(),
  downloadBackupPassword: () => downloadBackupPassword(),
  closeBackupPasswordModal: () => closeBackupPasswordModal(),
});
const submits = actionHandler('submit', SCOPE, {
  zavCreateAccountSubmit: (el, event) => zavCreateAccountSubmit(event),
  zavForgotPasswordSubmit: (el, event) => zavForgotPasswordSubmit(event),
});

function onSubmit(event) {
  if (submits(event)) return;
  const form = event.target;
  if (form.id !== 'auth-form') return;
  event.preventDefault();
  if (form.dataset.busy) return;
  form.dataset.busy = '1';
  onSignIn(form).finally(() => {
    delete form.dataset.busy;
  });
}

function onClick(event) {
  if (clicks(event)) return;
  if (event.target.closest('#logout-btn')) zavConfirmSignOut();
}

let bound = false;

/** Binds the sign-in form and the sign-out button once. */
export function bindAuthControls() {
  if (bound || typeof document === 'undefined') return;
  bound = true;
  document.addEventListener('submit', onSubmit);
  document.addEventListener('click', onClick);
}
