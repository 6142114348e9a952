// The barcode list of the open product form: chips in order, the first one
// is the main barcode. A code another product uses is added with a warning;
// the save asks about it again.

import { state } from '../../store/state.js';
import { esc } from '../../lib/text.js';
import { byId } from '../../shell/dom.js';
import { zavToast } from '../../shell/toast.js';
import { zavBcAll, zavBcHas, zavOpenScanner } from '../../selling/index.js';

const BC_IDS = Object.freeze({ field: 'p-barcode', chips: 'p-bc-chips', sku: 'p-sku' });
const SHARED_MS = 4500;

const form = { codes: [], productId: null, keyboardChosen: false };

/** Loads the list for a product being opened (none: empty). */
export function zavBcLoad(product) {
  form.codes = zavBcAll(product);
  form.productId = product?.id ?? null;
  zavBcRender();
}

/** The codes of the open form, in order. */
export const zavBcFormCodes = () => [...form.codes];

/**
 * Adds a code to the open form. Returns "added", "present" (already in
 * the list, ignoring case) or "empty".
 */
export function zavBcAdd(code) {
  const text = String(code ?? '').trim();
  if (!text) return 'empty';
  const key = text.toLowerCase();
  if (form.codes.some((c) => c.toLowerCase() === key)) return 'present';
  const other = (state.productsList || []).find((p) => p && p.id !== form.productId && zavBcHas(p, text));
  if (other) zavToast(`Note: "${other.name}" already uses this barcode.`, 'warning', SHARED_MS);
  form.codes.push(text);
  zavBcRender();
  return 'added';
}

/** Removes a code from the open form. */
export function zavBcRemove(code) {
  const key = String(code ?? '').toLowerCase();
  form.codes = form.codes.filter((c) => c.toLowerCase() !== key);
  zavBcRender();
}

/** Takes in what is still typed in the barcode field. */
export function zavBcCommit() {
  const field = byId(BC_IDS.field);
  if (!field || !field.value.trim()) return;
  zavBcAdd(field.value);
  field.value = '';
}

/** Draws the chips. */
export function zavBcRender() {
  const box = byId(BC_IDS.chips);
  if (!box) return;
  box.innerHTML = form.codes
    .map(
      (c, i) => `<span class="p-chip${i === 0 ? ' p-chip-main' : ''}">${esc(c)}
      <button type="button" class="p-chip-x" data-bc-remove="${esc(c)}" aria-label="Remove ${esc(c)}">&times;</button></span>`,
    )
    .join('');
}

/** Wires the field and the chips of a freshly opened form. */
export function bindBarcodeField() {
  const field = byId(BC_IDS.field);
  const box = byId(BC_IDS.chips);
  form.keyboardChosen = false;
  field?.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (field.value.trim()) zavBcCommit();
    else byId(BC_IDS.sku)?.focus();
  });
  field?.addEventListener('blur', () => zavBcCommit());
  field?.addEventListener('click', () => zavScanFieldTap());
  box?.addEventListener('click', (e) => {
    const button = e.target.closest?.('[data-bc-remove]');
    if (button && box.contains(button)) zavBcRemove(button.dataset.bcRemove);
  });
}

/** Opens the camera for one code; the code goes into the list. */
export function zavScanBarcodeField() {
  return zavOpenScanner({
    title: 'Scan product barcode',
    hint: 'Point the camera at the barcode',
    keyboardLabel: 'Type / use scanner',
    onKeyboard: () => {
      form.keyboardChosen = true;
      byId(BC_IDS.field)?.focus();
    },
    onCode: (code) => {
      const added = zavBcAdd(code) === 'added';
      return { ok: added, message: added ? `Barcode added: ${code}` : `Already added: ${code}` };
    },
    onClose: (accepted) => {
      if (accepted > 0) byId(BC_IDS.sku)?.focus();
    },
  });
}

const coarsePointer = () => Boolean(globalThis.matchMedia?.('(pointer: coarse)').matches);

/** On touch devices a tap on the field opens the camera, unless the keyboard was chosen. */
export function zavScanFieldTap() {
  if (!coarsePointer() || form.keyboardChosen) return null;
  return zavScanBarcodeField();
}
