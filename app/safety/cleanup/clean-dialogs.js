// The clean-up's dialogs: full-window overlays above everything, each
// resolving with the user's answer. Every text is set as text.
import { el } from '../../shell/dom.js';
import { zavAlert } from '../../shell/toast.js';
import { ZAV_CLEAN_HIST, ZAV_CLEAN_KEEP } from './clean-stores.js';
import { zavCleanVerifyLogin } from './clean-verify.js';

export const CLEAN_WORD = 'CLEAN';
const ATTEMPTS = 3;

const grouped = (n) => Number(n).toLocaleString();

function button(text, primary) {
  return el('button', { type: 'button', class: primary ? 'zav-rs-go' : 'zav-rs-cancel', text });
}

// Shows a card; `close()` removes it.
function overlay(step, title, ...body) {
  const card = el('div', { class: 'zav-rs-card zav-clean-card', role: 'dialog' }, el('h3', { text: title }), ...body);
  card.setAttribute('aria-modal', 'true');
  card.setAttribute('aria-label', title);
  const root = el('div', { class: 'zav-rs-overlay zav-clean-overlay', id: 'zav-clean-overlay' }, card);
  root.dataset.step = step;
  document.getElementById('zav-clean-overlay')?.remove();
  document.body.append(root);
  return { root, close: () => root.remove() };
}

const actions = (...buttons) => el('div', { class: 'zav-rs-actions' }, ...buttons);

/** Which history stores to remove: resolves with their names, or null. */
export function zavCleanUiChoose(counts) {
  return new Promise((resolve) => {
    const boxes = [];
    const rows = ZAV_CLEAN_HIST.filter(({ store }) => store in counts).map(({ store, label }) => {
      const n = counts[store] || 0;
      const box = el('input', { type: 'checkbox', value: store, checked: n > 0, disabled: n === 0 });
      box.id = 'zav-clean-opt-' + store;
      boxes.push(box);
      const row = el(
        'label',
        { class: 'zav-rs-row' + (n === 0 ? ' zav-clean-empty' : '') },
        box,
        el('span', { class: 'zav-rs-label', text: label }),
        el('span', { class: 'zav-rs-count', text: grouped(n) }),
      );
      return row;
    });
    const kept = ZAV_CLEAN_KEEP.filter(({ store }) => store in counts)
      .map(({ store, label }) => label + ' ' + grouped(counts[store] || 0))
      .join(' · ');
    const cancel = button('Cancel');
    const go = button('Continue', true);
    const dlg = overlay(
      'choose',
      'Clean Up Old Data',
      el('p', {
        text: 'Removes the history you select to make the POS fast again. Customer credit, product stock and invoice numbering do not change.',
      }),
      el('h4', { class: 'zav-clean-head', text: 'WILL BE REMOVED' }),
      el('div', { class: 'zav-rs-rows' }, ...rows),
      el('h4', { class: 'zav-clean-head', text: 'WILL BE KEPT' }),
      el('p', { class: 'zav-clean-kept', text: kept }),
      el('p', {
        class: 'zav-clean-note',
        text: 'Next steps: sign-in check, then a safety backup is saved and checked before anything is deleted.',
      }),
      actions(cancel, go),
    );
    const ticked = () => boxes.filter((b) => b.checked && !b.disabled).map((b) => b.value);
    const refresh = () => {
      go.disabled = ticked().length === 0;
    };
    dlg.root.addEventListener('change', refresh);
    const done = (value) => {
      dlg.close();
      resolve(value);
    };
    cancel.addEventListener('click', () => done(null));
    go.addEventListener('click', () => {
      const chosen = ZAV_CLEAN_HIST.map((h) => h.store).filter((s) => ticked().includes(s));
      if (chosen.length) done(chosen);
    });
    refresh();
  });
}

/** The signed-in account's user name and password again; resolves true when they pass. */
export function zavCleanUiAuth() {
  return new Promise((resolve) => {
    const user = el('input', { type: 'text', autocomplete: 'username', id: 'zav-clean-user' });
    const pass = el('input', { type: 'password', autocomplete: 'current-password', id: 'zav-clean-pass' });
    const msg = el('p', { class: 'zav-clean-msg', id: 'zav-clean-auth-msg' });
    msg.setAttribute('role', 'alert');
    const cancel = button('Cancel');
    const verify = button('Verify', true);
    const dlg = overlay(
      'auth',
      'Confirm Your Identity',
      el('p', { text: 'Enter the username and password of the account that is signed in now.' }),
      el('label', { class: 'zav-clean-field', text: 'Username' }, user),
      el('label', { class: 'zav-clean-field', text: 'Password' }, pass),
      msg,
      actions(cancel, verify),
    );
    let left = ATTEMPTS;
    let checking = false;
    const done = (value) => {
      dlg.close();
      resolve(value);
    };
    const check = async () => {
      if (checking) return;
      checking = true;
      verify.disabled = true;
      const ok = await zavCleanVerifyLogin(user.value, pass.value);
      checking = false;
      verify.disabled = false;
      if (ok) return done(true);
      left -= 1;
      pass.value = '';
      if (left <= 0) {
        done(false);
        zavAlert('Too many wrong attempts. Clean-up cancelled.');
        return undefined;
      }
      msg.textContent = 'Wrong username or password (' + left + ' attempt' + (left === 1 ? '' : 's') + ' left).';
      pass.focus();
      return undefined;
    };
    cancel.addEventListener('click', () => done(false));
    verify.addEventListener('click', check);
    pass.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') check();
    });
    user.focus();
  });
}

/** The last question before removal; resolves true for "Clear Old Data". */
export function zavCleanUiConfirm({ where, checked, chosen, counts }) {
  return new Promise((resolve) => {
    const labels = new Map(ZAV_CLEAN_HIST.map((h) => [h.store, h.label]));
    const ack = el('input', { type: 'checkbox', id: 'zav-clean-ack' });
    const word = el('input', { type: 'text', id: 'zav-clean-word', placeholder: 'Type CLEAN to continue' });
    word.autocomplete = 'off';
    const cancel = button('Cancel');
    const go = button('Clear Old Data', true);
    go.id = 'zav-clean-go';
    go.classList.add('zav-clean-danger');
    const dlg = overlay(
      'confirm',
      'Final Confirmation',
      el('p', { text: 'Safety backup saved to ' + where + '.' }),
      el('p', {
        class: 'zav-clean-check',
        text: checked
          ? '✔ Backup file checked: all records match.'
          : 'Backup saved by the app. A file check is not available on this device.',
      }),
      el('h4', { class: 'zav-clean-head', text: 'THESE WILL BE PERMANENTLY REMOVED' }),
      el(
        'ul',
        { class: 'zav-clean-list' },
        ...chosen.map((s) => el('li', { text: labels.get(s) + ': ' + grouped(counts[s] || 0) })),
      ),
      el(
        'label',
        { class: 'zav-rs-wipe' },
        ack,
        el('span', { text: 'I have checked that the backup file was saved.' }),
      ),
      word,
      actions(cancel, go),
    );
    const ready = () => ack.checked && word.value.trim() === CLEAN_WORD;
    const refresh = () => {
      go.disabled = !ready();
    };
    dlg.root.addEventListener('input', refresh);
    dlg.root.addEventListener('change', refresh);
    const done = (value) => {
      dlg.close();
      resolve(value);
    };
    cancel.addEventListener('click', () => done(false));
    go.addEventListener('click', () => {
      if (ready()) done(true);
    });
    refresh();
  });
}

const shown = (v) => (typeof v === 'number' ? grouped(v) : String(v));

/** The before/after comparison; resolves when "OK" is pressed. */
export function zavCleanUiResult({ rows, where }) {
  return new Promise((resolve) => {
    const good = rows.every((r) => r.good);
    const ok = button('OK', true);
    ok.id = 'zav-clean-ok';
    const dlg = overlay(
      good ? 'complete' : 'failed',
      good ? 'Clean-up Complete' : 'Check Failed',
      el('p', {
        text: good
          ? 'Customers, products, balances and stock are exactly as before.'
          : 'Some figures do not match. Restore the safety backup saved at ' + where + ' and tell support.',
      }),
      el(
        'div',
        { class: 'zav-rs-rows' },
        ...rows.map((r) =>
          el(
            'div',
            { class: 'zav-rs-row zav-clean-result' + (r.good ? '' : ' is-bad') },
            el('span', { class: 'zav-rs-label', text: r.label }),
            el('span', {
              class: 'zav-rs-count',
              text: shown(r.before) + ' → ' + shown(r.after) + (r.good ? ' ✔' : ' ✘'),
            }),
          ),
        ),
      ),
      actions(ok),
    );
    ok.addEventListener('click', () => {
      dlg.close();
      resolve(good);
    });
    ok.focus();
  });
}
