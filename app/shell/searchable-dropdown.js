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

// One searchable list: what it shows, its highlight and its keys.
class SearchableList {
  constructor(config, dd) {
    this.config = config;
    Object.assign(this, dd);
    this.items = config.items;
    this.shown = [];
    this.highlight = -1;
    // The text `shown` was drawn for; while it differs from the field, the
    // list on screen (and its highlight) belongs to older typing.
    this.drawnFor = null;
    // Escape keeps the list shut until the next keystroke in the field.
    this.dismissed = false;
    this.redraw = debounce((text) => {
      if (this.input.value === text && !this.dismissed) this.draw();
    }, REDRAW_MS);
  }

  allItems() {
    return (typeof this.items === 'function' ? this.items() : this.items) || [];
  }

  isOpen() {
    return Boolean(this.box?.classList.contains('open'));
  }

  stale() {
    return this.drawnFor !== this.input.value;
  }

  close() {
    this.box?.classList.remove('open');
    this.highlight = -1;
  }

  mark() {
    this.list.querySelectorAll('.dd-item').forEach((li, i) => {
      const on = i === this.highlight;
      li.classList.toggle('highlighted', on);
      if (on) li.scrollIntoView?.({ block: 'nearest' });
    });
  }

  pick(item, how = { byKey: false }) {
    if (!item) return;
    if (this.hidden) this.hidden.value = item[this.valueKey] ?? '';
    this.input.value = this.display(item);
    this.drawnFor = this.input.value; // a picked text is not typing: Enter does not reopen the list
    this.close();
    this.config.onSelect?.(item, how);
  }

  draw() {
    const input = this.input;
    this.drawnFor = input.value;
    if (input.value.trim().length < (this.config.minChars || 0)) {
      this.shown = [];
      this.close();
      return;
    }
    this.shown = ddMatches(this.allItems(), this.haystack, input.value).slice(0, DD_SHOW_LIMIT);
    this.highlight = -1;
    fillList(this.list, this.shown, this.display, (item) => this.pick(item, { byKey: false }));
    this.box?.classList.add('open');
  }

  // A key pressed before the redraw delay is over acts on what was typed:
  // the list is brought up to date first (which drops the old highlight).
  catchUp() {
    if (!this.dismissed && this.stale() && (this.isOpen() || this.input.value.trim())) this.draw();
  }

  onArrow(e) {
    this.catchUp();
    if (!this.isOpen()) return;
    e.preventDefault();
    if (!this.shown.length) return;
    this.highlight = nextHighlight(this.highlight, this.shown.length, e.key === 'ArrowDown');
    this.mark();
  }

  onEnter(e) {
    this.catchUp();
    const { shown, highlight } = this;
    const only = this.config.enterPicksOnly && highlight < 0 && shown.length === 1 ? shown[0] : null;
    const chosen = this.isOpen() && (highlight >= 0 ? shown[highlight] : only);
    if (chosen) {
      e.preventDefault();
      e.stopPropagation();
      this.pick(chosen, { byKey: true });
    } else if (this.input.form) {
      e.preventDefault();
    }
  }

  onKey(e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') this.onArrow(e);
    else if (e.key === 'Enter') this.onEnter(e);
    else if (e.key === 'Escape') {
      // An open list takes the Escape; the window around it stays.
      if (this.isOpen()) e.preventDefault();
      this.dismissed = true;
      this.close();
    } else if (e.key === 'Tab') this.close();
  }

  bind() {
    const { input, config } = this;
    input.addEventListener('input', () => {
      this.dismissed = false;
      if (this.hidden) this.hidden.value = '';
      config.onInput?.(input.value);
      this.redraw(input.value);
    });
    if (config.openOnFocus)
      input.addEventListener('focus', () => {
        this.dismissed = false;
        this.draw();
      });
    input.addEventListener('keydown', (e) => this.onKey(e));
  }

  // Makes every item's search text now, so no keystroke pays for it.
  prime() {
    const all = this.allItems();
    for (let i = 0; i < all.length; i++) this.haystack(all[i], i);
  }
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
  const list = new SearchableList(config, dd);
  list.bind();
  return {
    refresh: () => {
      if (list.isOpen()) list.draw();
    },
    close: () => list.close(),
    isOpen: () => list.isOpen(),
    hasHighlight: () => list.isOpen() && list.highlight >= 0 && !list.stale(),
    setItems: (next) => {
      list.items = next;
    },
    pick: (item, how) => list.pick(item, how),
    prime: () => list.prime(),
  };
}
