// The interface and invoice font choices of the Settings view, kept per
// machine. The decorative families come from the web-font service when the
// machine is online; offline the stack's system fonts stand in.

import { byId } from '../shell/dom.js';

/** [key, label, font stack] */
const LAYOUT_FONTS = Object.freeze([
  ['default', 'Default POS Font (Recommended)', "'Segoe UI', Tahoma, Geneva, Verdana, sans-serif"],
  ['black-ops-one', 'Black Ops One style', "'Black Ops One', Impact, Haettenschweiler, 'Arial Black', sans-serif"],
  ['yellowtail', 'Yellowtail style', "Yellowtail, 'Brush Script MT', 'Segoe Script', 'Lucida Handwriting', cursive"],
  ['great-vibes', 'Great Vibes style', "'Great Vibes', 'Snell Roundhand', 'Monotype Corsiva', 'Segoe Script', cursive"],
  ['sacramento', 'Sacramento style', "Sacramento, 'Segoe Script', 'Comic Sans MS', cursive"],
  ['rock-salt', 'Rock Salt style', "'Rock Salt', 'Segoe Print', 'Comic Sans MS', 'Bradley Hand', cursive"],
  [
    'josefin-slab',
    'Josefin Slab style',
    "'Josefin Slab', Rockwell, 'Palatino Linotype', 'Book Antiqua', Georgia, serif",
  ],
  ['special-elite', 'Special Elite style', "'Special Elite', 'Courier New', Courier, 'Lucida Console', monospace"],
  ['kaushan-script', 'Kaushan Script style', "'Kaushan Script', 'Brush Script MT', 'Segoe Script', cursive"],
]);

const INVOICE_FONTS = Object.freeze([
  ['default-invoice', 'Default Invoice Font (Recommended)', "Georgia, 'Times New Roman', serif"],
  [
    'special-elite',
    'Special Elite / Typewriter style',
    "'Special Elite', 'Courier New', Courier, 'Lucida Console', monospace",
  ],
  [
    'josefin-slab',
    'Josefin Slab style',
    "'Josefin Slab', Rockwell, 'Palatino Linotype', 'Book Antiqua', Cambria, serif",
  ],
  ['black-ops-one', 'Black Ops One style', "'Black Ops One', Impact, 'Arial Black', sans-serif"],
  ['yellowtail', 'Yellowtail style', "Yellowtail, 'Brush Script MT', 'Segoe Script', cursive"],
  ['great-vibes', 'Great Vibes style', "'Great Vibes', 'Monotype Corsiva', 'Snell Roundhand', 'Segoe Script', cursive"],
  ['sacramento', 'Sacramento style', "Sacramento, 'Segoe Script', 'Comic Sans MS', cursive"],
  ['rock-salt', 'Rock Salt style', "'Rock Salt', 'Segoe Print', 'Comic Sans MS', cursive"],
  ['kaushan-script', 'Kaushan Script style', "'Kaushan Script', 'Brush Script MT', 'Segoe Script', cursive"],
]);

const CHOICES = [
  { select: 'setting-layout-font', key: 'zav_offline_layout_font', variable: '--font-app', list: LAYOUT_FONTS },
  { select: 'setting-invoice-font', key: 'zav_offline_invoice_font', variable: '--font-invoice', list: INVOICE_FONTS },
];

/** The entry for a stored key; an unknown key gives the list's first entry. */
function fontEntry(list, key) {
  return list.find(([k]) => k === key) || list[0];
}

function stored(key) {
  try {
    return globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function applyChoice(choice, key) {
  const [k, , stack] = fontEntry(choice.list, key);
  document.documentElement.style.setProperty(choice.variable, stack);
  return k;
}

/** Applies both stored fonts and fills and binds the two selects (once). */
export function zavApplyFontSettings() {
  if (typeof document === 'undefined') return;
  for (const choice of CHOICES) {
    const key = applyChoice(choice, stored(choice.key));
    const select = byId(choice.select);
    if (!select) continue;
    if (!select.options.length) {
      for (const [k, label] of choice.list) select.add(new Option(label, k));
    }
    select.value = key;
    if (!select.dataset.zavFontBound) {
      select.dataset.zavFontBound = '1';
      select.addEventListener('change', () => {
        try {
          globalThis.localStorage?.setItem(choice.key, select.value);
        } catch {
          /* kept for this page only */
        }
        applyChoice(choice, select.value);
      });
    }
  }
}
