// The restore's choice dialog: one tick box per kind of data in the file,
// the option to empty unticked history, and notes on what the choice means.
import { HIST_WIPE, STORE_LABELS } from '../lib/backup-format.js';
import { el } from '../shell/dom.js';

const WIPE_LABEL = 'Also delete existing data';
const LINKED =
  '⚠ Invoices, credit notes and stock logs on this device are linked to customers and products by number. ' +
  `If this backup came from a different POS, tick "${WIPE_LABEL}" below, otherwise old records will attach to the wrong customers/products.`;
const LINKED_HISTORY = ['sales', 'credit_notes', 'inventory_logs', 'drafts'];

/** The notes for a choice: `ticked` and `inFile` are sets of store names. */
export function choiceNotes(ticked, inFile, wipe) {
  const unticked = (s) => inFile.has(s) && !ticked.has(s);
  const notes = [];
  if ((ticked.has('customers') || ticked.has('products')) && LINKED_HISTORY.some(unticked) && !wipe) notes.push(LINKED);
  if (unticked('sales')) notes.push('Invoice numbering will continue from the last invoice number in the backup.');
  if (unticked('credit_notes'))
    notes.push('Credit note numbering will continue from the last credit note number in the backup.');
  if (ticked.has('credit_notes') && !ticked.has('sales'))
    notes.push('Credit notes will keep their invoice number as a reference only.');
  return notes;
}

/**
 * Asks which stores to restore. Resolves null (cancelled) or a Set of the
 * ticked names carrying `wipe` (whether unticked history is to be emptied).
 */
export function zavRsPickStores(keys, counts) {
  return new Promise((resolve) => {
    const inFile = new Set(keys);
    const boxes = new Map();
    const rows = keys.map((store) => {
      const box = el('input', { type: 'checkbox', checked: true, value: store });
      boxes.set(store, box);
      return el(
        'label',
        { class: 'zav-rs-row' },
        box,
        el('span', { class: 'zav-rs-label', text: STORE_LABELS[store] || store }),
        el('span', { class: 'zav-rs-count', text: Number(counts[store] || 0).toLocaleString() }),
      );
    });
    const notes = el('ul', { class: 'zav-rs-notes' });
    const wipeBox = el('input', { type: 'checkbox', id: 'zav-rs-wipe' });
    const wipeRow = el(
      'label',
      { class: 'zav-rs-wipe' },
      wipeBox,
      el(
        'span',
        {},
        el('strong', { text: WIPE_LABEL }),
        el('br'),
        el('small', {
          text: 'Remove the records already on this device for the unticked history items (invoices, credit notes, stock logs, drafts, recycle bin, archives).',
        }),
      ),
    );
    const cancel = el('button', { type: 'button', class: 'zav-rs-cancel', text: 'Cancel' });
    const go = el('button', { type: 'button', class: 'zav-rs-go', text: 'Restore Selected' });
    const card = el(
      'div',
      { class: 'zav-rs-card', role: 'dialog' },
      el('h3', { text: 'Restore Backup' }),
      el('p', {
        text: 'Choose what to restore. Selected data will REPLACE the current data of the same type. Unticked data is skipped and stays untouched on this device.',
      }),
      el('div', { class: 'zav-rs-rows' }, ...rows),
      notes,
      wipeRow,
      el('div', { class: 'zav-rs-actions' }, cancel, go),
    );
    const overlay = el('div', { class: 'zav-rs-overlay', id: 'zav-rs-overlay' }, card);

    const ticked = () => new Set(keys.filter((s) => boxes.get(s).checked));
    const refresh = () => {
      const t = ticked();
      const historyUnticked = HIST_WIPE.some((s) => inFile.has(s) && !t.has(s));
      wipeRow.hidden = !historyUnticked;
      if (!historyUnticked) wipeBox.checked = false;
      go.disabled = t.size === 0;
      notes.replaceChildren(...choiceNotes(t, inFile, wipeBox.checked).map((n) => el('li', { text: n })));
    };
    const close = (value) => {
      overlay.remove();
      resolve(value);
    };
    overlay.addEventListener('change', refresh);
    cancel.addEventListener('click', () => close(null));
    go.addEventListener('click', () => {
      const chosen = ticked();
      if (!chosen.size) return;
      chosen.wipe = wipeBox.checked;
      close(chosen);
    });
    refresh();
    document.body.append(overlay);
    go.focus();
  });
}
