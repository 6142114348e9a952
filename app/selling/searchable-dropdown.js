// The searchable list used by the POS and other screens: a text field, a
// hidden value field and a list of matches under the field. The shell closes
// an open list on a click outside (container class "zav-dd", "open" shows it).

import { debounce } from '../core/text.js';
import { expose } from '../core/expose.js';

export const DD_MATCH_LIMIT = 60;
export const DD_SHOW_LIMIT = 50;
const REDRAW_MS = 150;

const node = (ref) => (typeof ref === 'string' ? document.getElementById(ref) : ref || null);
const lower = (v) => (v === null || v === undefined ? '' : String(v).toLowerCase());

/**
 * Whether an item matches the typed text (already lower-cased): its display
 * text, its id, its barcode, any of its barcodes or its SKU contains it.
 */
export function ddItemMatches(item, displayText, typed) {
  if (!typed) return true;
  if (lower(displayText).includes(typed)) return true;
  if (item && typeof item === 'object') {
    if (lower(item.id).includes(typed) || lower(item.barcode).includes(typed) || lower(item.sku).includes(typed)) return true;
    if (Array.isArray(item.barcodes) && item.barcodes.some((b) => lower(b).includes(typed))) return true;
  }
  return false;
}

/** The first DD_MATCH_LIMIT matches of `typed` among `items`; `text` gives what is searched. */
export function ddMatches(items, text, typed) {
  const want = lower(typed).trim();
  const out = [];
  for (const item of items || []) {
    if (ddItemMatches(item, text(item), want)) {
      out.push(item);
      if (out.length >= DD_MATCH_LIMIT) break;
    }
  }
  return out;
}

/**
 * Makes a searchable list.
 * @param {{input: string|HTMLInputElement, hidden?: string|HTMLInputElement, list: string|HTMLElement,
 *   items: object[]|(() => object[]), display: string|((item: object) => string), valueKey?: string,
 *   onSelect?: (item: object, how: {byKey: boolean}) => void, onInput?: (text: string) => void,
 *   matchText?: (item: object) => string, openOnFocus?: boolean, minChars?: number}} config
 * @returns {{refresh: () => void, close: () => void, isOpen: () => boolean, hasHighlight: () => boolean,
 *   setItems: (items: object[]) => void, pick: (item: object) => void}}
 */
export function makeSearchableDropdown(config) {
  const input = node(config.input);
  const hidden = node(config.hidden);
  const list = node(config.list);
  if (!input || !list) return null;
  let items = config.items;
  const valueKey = config.valueKey || 'id';
  const display = typeof config.display === 'function'
    ? config.display : (item) => String(item?.[config.display || 'name'] ?? '');
  // What is searched: the display text, or a cheaper text the caller gives
  // (lists of many thousands), lower-cased once per record.
  const searched = new WeakMap();
  const matchText = (item) => {
    if (!item || typeof item !== 'object') return lower(display(item));
    let t = searched.get(item);
    if (t === undefined) {
      t = lower(config.matchText ? config.matchText(item) : display(item));
      searched.set(item, t);
    }
    return t;
  };
  const box = list.closest('.zav-dd') || list.parentElement;
  box?.classList.add('zav-dd');
  let shown = [];
  let highlight = -1;

  const allItems = () => (typeof items === 'function' ? items() : items) || [];
  const isOpen = () => Boolean(box?.classList.contains('open'));
  const close = () => {
    box?.classList.remove('open');
    highlight = -1;
  };

  function mark() {
    list.querySelectorAll('.dd-item').forEach((li, i) => {
      const on = i === highlight;
      li.classList.toggle('highlighted', on);
      if (on) li.scrollIntoView?.({ block: 'nearest' });
    });
  }

  function draw() {
    if (input.value.trim().length < (config.minChars || 0)) { close(); return; }
    shown = ddMatches(allItems(), matchText, input.value).slice(0, DD_SHOW_LIMIT);
    highlight = -1;
    list.textContent = '';
    if (!shown.length) {
      const none = document.createElement('div');
      none.className = 'dd-empty';
      none.textContent = 'No matching items found';
      list.appendChild(none);
    }
    shown.forEach((item, i) => {
      const li = document.createElement('div');
      li.className = 'dd-item';
      li.textContent = display(item);
      li.addEventListener('mousedown', (e) => e.preventDefault()); // keep the focus in the field
      li.addEventListener('click', () => pick(shown[i], { byKey: false }));
      list.appendChild(li);
    });
    box?.classList.add('open');
  }

  function pick(item, how = { byKey: false }) {
    if (!item) return;
    if (hidden) hidden.value = item[valueKey] ?? '';
    input.value = display(item);
    close();
    config.onSelect?.(item, how);
  }

  const redraw = debounce((text) => {
    if (input.value === text) draw();
  }, REDRAW_MS);

  input.addEventListener('input', () => {
    if (hidden) hidden.value = '';
    config.onInput?.(input.value);
    redraw(input.value);
  });
  if (config.openOnFocus) input.addEventListener('focus', () => draw());
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!isOpen()) return;
      e.preventDefault();
      const n = shown.length;
      if (!n) return;
      highlight = e.key === 'ArrowDown' ? (highlight + 1) % n : (highlight - 1 + n) % n;
      mark();
    } else if (e.key === 'Enter') {
      if (isOpen() && highlight >= 0 && shown[highlight]) {
        e.preventDefault();
        e.stopPropagation();
        pick(shown[highlight], { byKey: true });
      } else if (input.form) {
        e.preventDefault();
      }
    } else if (e.key === 'Escape' || e.key === 'Tab') {
      close();
    }
  });

  return {
    refresh: () => { if (isOpen()) draw(); },
    close,
    isOpen,
    hasHighlight: () => isOpen() && highlight >= 0,
    setItems: (next) => { items = next; },
    pick,
  };
}

expose({ makeSearchableDropdown });
