// Above a customer's credit limit only an administrator may go on: an
// administrator confirms, a cashier is refused unless an administrator types
// their user name and password into the refusal, for this one sale.
import { esc } from '../lib/text.js';
import { byId } from '../shell/dom.js';
import { openModal, closeModal } from '../shell/modal.js';
import { showRedWarning } from '../shell/confirm.js';
import { playSound } from '../shell/sound.js';
import { approveAsAdmin } from '../auth/accounts.js';
import { getCurrentUserRole } from '../auth/session.js';

export const CASHIER_REFUSAL = 'Only an administrator can approve a sale above the credit limit.';

/** The question (administrator) or refusal (cashier) for a sale above the limit. */
export function creditLimitText({ name, limit, balance, projected, sym }, admin) {
  const head =
    `🚫 CREDIT LIMIT EXCEEDED!\nCustomer: ${name}\nLimit: ${sym}${limit.toFixed(2)}\n` +
    (admin ? '' : `Balance: ${sym}${balance.toFixed(2)}\n`) +
    `Projected Balance: ${sym}${projected.toFixed(2)}`;
  return admin ? `${head}\nOverride?` : `${head}\n${CASHIER_REFUSAL}`;
}

function askApproval(text) {
  return new Promise((resolve) => {
    let settled = false;
    let watch = null;
    const settle = (yes) => {
      if (settled) return;
      settled = true;
      watch?.disconnect();
      if (byId('credit-approval-form')) closeModal();
      resolve(yes);
    };
    openModal(`<form id="credit-approval-form" class="bo-form" autocomplete="off" novalidate>
      <h3>Credit limit exceeded</h3>
      <p class="credit-approval-text">${esc(text)}</p>
      <p>An administrator can approve this sale here:</p>
      <div class="bo-field"><label for="ca-username">Administrator user name</label><input id="ca-username" type="text" autocomplete="off"></div>
      <div class="bo-field"><label for="ca-password">Administrator password</label><input id="ca-password" type="password" autocomplete="off"></div>
      <p id="ca-message" class="cust-hint" role="alert"></p>
      <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="ca-cancel">Cancel Sale</button>
      <button type="submit" class="btn" id="ca-approve">Approve</button></div></form>`);
    byId('ca-cancel')?.addEventListener('click', () => settle(false));
    const form = byId('credit-approval-form');
    form?.addEventListener('submit', async (event) => {
      event.preventDefault();
      const button = byId('ca-approve');
      if (button) button.disabled = true;
      const out = await approveAsAdmin(byId('ca-username')?.value, byId('ca-password')?.value);
      if (button) button.disabled = false;
      if (out.ok) return settle(true);
      playSound('error');
      const message = byId('ca-message');
      if (message) message.textContent = out.message;
      const password = byId('ca-password');
      if (password) password.value = '';
    });
    // The window closed any other way (close button, backdrop, Escape) cancels the sale.
    const modal = byId('modal');
    if (modal && typeof MutationObserver === 'function') {
      watch = new MutationObserver(() => {
        if (!modal.classList.contains('show') || !byId('credit-approval-form')) settle(false);
      });
      watch.observe(modal, { attributes: true, attributeFilter: ['class'] });
      watch.observe(byId('modal-body') || modal, { childList: true });
    }
    byId('ca-username')?.focus();
  });
}

/** Resolves true when the sale above the limit may go on. */
export function approveCreditOverLimit(figures) {
  if (getCurrentUserRole() === 'admin') return showRedWarning(creditLimitText(figures, true));
  playSound('warning');
  return askApproval(creditLimitText(figures, false));
}
