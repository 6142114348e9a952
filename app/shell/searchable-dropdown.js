// The searchable list used by the POS and other screens: a text field, a
// hidden value field and a list of matches under the field. The shell closes
// an open list on a click outside (container class "zav-dd", "open" shows it).

import { debounce } from '../lib/text.js';
import { makeTextIndex } from '../lib/search-texts.js';

export const DD_MATCH_LIMIT = 60;
const DD_SHOW_LIMIT = 50;
const REDRAW_MS = 150;

const node = (ref) => (typeof ref === 'string' ? document.getElementById(ref) : ref || null);
const lower = (v) => (v === null || v === undefined ? '' : String(v).toLowerCase());

// Joins the searched fields; the separator cannot be typed, so no match
// spans two fields.
const SEP = '\u0001';

/**
 * Everything an item is found by, lower-cased in one text: the given text
 * (normally its display text), its id, its barcode, each of its barcodes and
 * its SKU.
 */
export function ddHaystack(item, text) {
  const parts = [lower(text)];
  if (item && typeof item === 'object') {
    parts.push(lower(item.id), lower(item.barcode), lower(item.sku));
    if (Array.isArray(item.barcodes)) for (const b of item.barcodes) parts.push(lower(b));
  }
  return parts.join(SEP);
}

/**
 * The first DD_MATCH_LIMIT items whose haystack contains `typed`
 * (case-insensitive); `haystack(item, index)`.
 */
export function ddMatches(items, haystack, typed) {
  const want = lower(typed).trim();
  const out = [];
  const list = items || [];
  for (let i = 0; i < list.length; i++) {
    const item = list[i];
    if (!want || haystack(item, i).includes(want)) {
      out.push(item);
      if (out.length >= DD_MATCH_LIMIT) break;
    }
  }
  return out;
}

// The parts a list is made of, from its configuration; null without its field or list.
function parts(config) {
  const input = node(config.input);
  const list = node(config.list);
  if (!input || !list) return null;
  const display =
    typeof config.display === 'function' ? config.display : (item) => String(item?.[config.display || 'name'] ?? '');
  // What is searched: the display text, or a cheaper text the caller gives
  // (lists of many thousands), made once per record.
  const haystack = makeTextIndex((item) =>
    ddHaystack(item, config.matchText && item && typeof item === 'object' ? config.matchText(item) : display(item)),
  );
  const box = list.closest('.zav-dd') || list.parentElement;
  box?.classList.add('zav-dd');
  return { input, hidden: node(config.hidden), list, box, display, haystack, valueKey: config.valueKey || 'id' };
}

// Draws `shown` into the list (or the empty line); a click on a row picks it.
function fillList(list, shown, display, onPick) {
  list.textContent = '';
  if (!shown.length) {
    const none = document.createElement('div');
    none.className = 'dd-empty';
    none.textContent = 'No matching items found';
    list.appendChild(none);
  }
  shown.forEach((item) => {
    const li = document.createElement('div');
    li.className = 'dd-item';
    li.textContent = display(item);
    li.addEventListener('mousedown', (e) => e.preventDefault()); // keep the focus in the field
    li.addEventListener('click', () => onPick(item));
    list.appendChild(li);
  });
}

// The highlight after an arrow key over `n` rows (-1: none yet).
function nextHighlight(highlight, n, down) {
  if (down) return (highlight + 1) % n;
  return highlight < 0 ? n - 1 : (highlight - 1 + n) % n;
}

/**
 * Makes a searchable list.
 * @param {{input: string|HTMLInputElement, hidden?: string|HTMLInputElement, list: string|HTMLElement,
 *   items: object[]|(() => object[]), display: string|((item: object) => string), valueKey?: string,
 *   onSelect?: (item: object, how: {byKey: boolean}) => void, onInput?: (text: string) => void,
 *   matchText?: (item: object) => string, openOnFocus?: boolean, minChars?: number,
 *   enterPicksOnly?: boolean}} config
 *   `enterPicksOnly`: Enter without a highlight picks the match when it is the only one.
 * @returns {{refresh: () => void, close: () => void, isOpen: () => boolean, hasHighlight: () => boolean,
 *   setItems: (items: object[]) => void, pick: (item: object) => void, prime: () => void}}
 */
export function makeSearchableDropdown(config) {
  const dd = parts(config);
  if (!dd) return null;
  const { input, hidden, list, box, display, haystack, valueKey } = dd;
  let items = config.items;
  let shown = [];
  let highlight = -1;
  // The text `shown` was drawn for; while it differs from the field, the
  // list on screen (and its highlight) belongs to older typing.
  let drawnFor = null;
  // Escape keeps the list shut until the next keystroke in the field.
  let dismissed = false;

  const allItems = () => (typeof items === 'function' ? items() : items) || [];
  const isOpen = () => Boolean(box?.classList.contains('open'));
  const stale = () => drawnFor !== input.value;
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

  function pick(item, how = { byKey: false }) {
    if (!item) return;
    if (hidden) hidden.value = item[valueKey] ?? '';
    input.value = display(item);
    drawnFor = input.value; // a picked text is not typing: Enter does not reopen the list
    close();
    config.onSelect?.(item, how);
  }

  function draw() {
    drawnFor = input.value;
    if (input.value.trim().length < (config.minChars || 0)) {
      shown = [];
      close();
      return;
    }
    shown = ddMatches(allItems(), haystack, input.value).slice(0, DD_SHOW_LIMIT);
    highlight = -1;
    fillList(list, shown, display, (item) => pick(item, { byKey: false }));
    box?.classList.add('open');
  }

  // A key pressed before the redraw delay is over acts on what was typed:
  // the list is brought up to date first (which drops the old highlight).
  function catchUp() {
    if (!dismissed && stale() && (isOpen() || input.value.trim())) draw();
  }

  function onArrow(e) {
    catchUp();
    if (!isOpen()) return;
    e.preventDefault();
    if (!shown.length) return;
    highlight = nextHighlight(highlight, shown.length, e.key === 'ArrowDown');
    mark();
  }

  function onEnter(e) {
    catchUp();
    const only = config.enterPicksOnly && highlight < 0 && shown.length === 1 ? shown[0] : null;
    const chosen = isOpen() && (highlight >= 0 ? shown[highlight] : only);
    if (chosen) {
      e.preventDefault();
      e.stopPropagation();
      pick(chosen, { byKey: true });
    } else if (input.form) {
      e.preventDefault();
    }
  }

  const redraw = debounce((text) => {
    if (input.value === text && !dismissed) draw();
  }, REDRAW_MS);

  input.addEventListener('input', () => {
    dismissed = false;
    if (hidden) hidden.value = '';
    config.onInput?.(input.value);
    redraw(input.value);
  });
  if (config.openOnFocus)
    input.addEventListener('focus', () => {
      dismissed = false;
      draw();
    });
  input.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') onArrow(e);
    else if (e.key === 'Enter') onEnter(e);
    else if (e.key === 'Escape') {
      // An open list takes the Escape; the window around it stays.
      if (isOpen()) e.preventDefault();
      dismissed = true;
      close();
    } else if (e.key === 'Tab') close();
  });

  return {
    refresh: () => {
      if (isOpen()) draw();
    },
    close,
    isOpen,
    hasHighlight: () => isOpen() && highlight >= 0 && !stale(),
    setItems: (next) => {
      items = next;
    },
    pick,
    // Makes every item's search text now, so no keystroke pays for it.
    prime: () => {
      const all = allItems();
      for (let i = 0; i < all.length; i++) haystack(all[i], i);
    },
  };
}
