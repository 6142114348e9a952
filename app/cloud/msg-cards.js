// The message cards: the five styles, the style a hybrid message gets, its
// colours, and the markup of one card. Every message field reaches the
// markup escaped.
import { esc } from '../lib/text.js';

export const MSG_STYLES = Object.freeze({
  cinematic: { name: 'Cinematic Reveal', colors: ['#0B1220', '#FFFFFF', '#CBD5E1', '#F5B93A'] },
  holographic: { name: 'Holographic', colors: ['#070B1F', '#E6FBFF', '#B4BDF5', '#22D3EE'] },
  kinetic: { name: 'Kinetic Typography', colors: ['#14141F', '#FFFFFF', '#D4D4E0', '#FF4D5E'] },
  particles: { name: 'Particle Effects', colors: ['#1B1646', '#FFFFFF', '#DDE3FF', '#FFC857'] },
  glass: { name: 'Animated Glass Card', colors: ['#0F2A6B', '#FFFFFF', '#DCE8FF', '#5BC8FF'] },
});
const ORDER = ['cinematic', 'holographic', 'kinetic', 'particles', 'glass'];

const RULES = [
  ['particles', [/sale/, /offer/, /discount/, /\boff\b/, /free/, /deal/, /promo/, /scheme/, /bonus/, /cashback/, /%/]],
  [
    'kinetic',
    [/urgent/, /important/, /notice/, /attention/, /reminder/, /closed/, /holiday/, /warning/, /price change/, /rate/],
  ],
  ['cinematic', [/new/, /launch/, /arriv/, /introduc/, /announc/, /now available/, /stock/]],
  [
    'holographic',
    [/thank/, /welcome/, /vip/, /loyal/, /exclusive/, /special/, /congrat/, /eid/, /ramadan/, /festival/],
  ],
  ['glass', [/info/, /update/, /service/, /delivery/, /order/, /payment/]],
];

function textHash(s) {
  let h = 0;
  for (const ch of String(s ?? '')) h = (h * 31 + ch.charCodeAt(0)) | 0;
  return Math.abs(h);
}

/** The style a message is drawn with. */
export function pick(m) {
  if (m?.style && m.style !== 'hybrid' && MSG_STYLES[m.style]) return m.style;
  const text = [m?.header, m?.title, m?.subtitle, m?.details].filter(Boolean).join(' ').toLowerCase();
  for (const [style, words] of RULES) if (words.some((w) => w.test(text))) return style;
  return ORDER[textHash(m?.id) % ORDER.length];
}

/** "#abc" → "#AABBCC"; anything not a colour → null. */
export function normalColor(c) {
  const t = String(c ?? '').trim();
  if (/^#[0-9a-f]{3}$/i.test(t)) return ('#' + [...t.slice(1)].map((x) => x + x).join('')).toUpperCase();
  if (/^#[0-9a-f]{6}$/i.test(t)) return t.toUpperCase();
  return null;
}

/** [background, title, text, accent]: custom colours where valid, else the style's. */
export function colors(m, style = pick(m)) {
  const d = MSG_STYLES[style].colors;
  return [m?.bg_color, m?.title_color, m?.text_color, m?.accent_color].map((c, i) => normalColor(c) || d[i]);
}

function luminance(hex) {
  const [r, g, b] = [1, 3, 5].map((i) => {
    const v = parseInt(hex.slice(i, i + 2), 16) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The WCAG contrast ratio of two #RRGGBB colours. */
export function contrast(a, b) {
  const [x, y] = [luminance(normalColor(a) || '#000000'), luminance(normalColor(b) || '#000000')];
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}

/** One card's markup; every field is escaped, line breaks kept by the style sheet. */
export function cardHTML(m) {
  const style = pick(m);
  const [bg, title, text, accent] = colors(m, style);
  const vars = `--msg-bg:${bg};--msg-title:${title};--msg-text:${text};--msg-accent:${accent}`;
  const line = (cls, v) => (v ? `<div class="${cls}">${esc(v)}</div>` : '');
  const words = String(m?.title ?? '')
    .split(/\s+/)
    .filter(Boolean)
    .map((w, i) => `<span class="msg-word" style="--i:${i}">${esc(w)}</span>`)
    .join(' ');
  return (
    `<article class="msg-card msg-${style}" data-style="${style}" style="${vars}">` +
    (style === 'particles' ? '<canvas class="msg-fx" aria-hidden="true"></canvas>' : '') +
    '<div class="msg-body">' +
    line('msg-header', m?.header) +
    (words ? `<div class="msg-title">${words}</div>` : '') +
    line('msg-subtitle', m?.subtitle) +
    line('msg-details', m?.details) +
    line('msg-footer', m?.footer) +
    '</div></article>'
  );
}
