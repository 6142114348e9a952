// The message display engine: cards in five animated styles drawn with
// markup, style sheets and one Canvas 2D effect, in a rotating box. Every
// message field reaches the markup escaped.
import { esc } from '../lib/text.js';

export const MSG_STYLES = Object.freeze({
  cinematic: { name: 'Cinematic Reveal', colors: ['#0B1220', '#FFFFFF', '#CBD5E1', '#F5B93A'] },
  holographic: { name: 'Holographic', colors: ['#070B1F', '#E6FBFF', '#B4BDF5', '#22D3EE'] },
  kinetic: { name: 'Kinetic Typography', colors: ['#14141F', '#FFFFFF', '#D4D4E0', '#FF4D5E'] },
  particles: { name: 'Particle Effects', colors: ['#1B1646', '#FFFFFF', '#DDE3FF', '#FFC857'] },
  glass: { name: 'Animated Glass Card', colors: ['#0F2A6B', '#FFFFFF', '#DCE8FF', '#5BC8FF'] },
});
export const ROTATE_MS = 10000;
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

const reducedMotion = () => Boolean(window.matchMedia?.('(prefers-reduced-motion: reduce)').matches);

// Rising, twinkling particles on the card's canvas, only while it is in view.
function particleFx(canvas) {
  const ctx = canvas.getContext('2d');
  if (!ctx) return { start() {}, stop() {} };
  let raf = 0;
  let parts = [];
  const size = () => {
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    const { width, height } = canvas.getBoundingClientRect();
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    const n = Math.max(18, Math.min(46, Math.round((width * height) / 5200)));
    parts = Array.from({ length: n }, () => ({
      x: Math.random() * canvas.width,
      y: Math.random() * canvas.height,
      r: (1 + Math.random() * 2) * ratio,
      v: (0.2 + Math.random() * 0.6) * ratio,
      drift: (Math.random() - 0.5) * 0.3 * ratio,
      phase: Math.random() * Math.PI * 2,
    }));
  };
  const color = getComputedStyle(canvas.parentElement).getPropertyValue('--msg-accent') || '#FFC857';
  const frame = (t) => {
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = color.trim();
    for (const p of parts) {
      p.y -= p.v;
      p.x += p.drift;
      if (p.y < -p.r) p.y = canvas.height + p.r;
      ctx.globalAlpha = 0.35 + 0.65 * Math.abs(Math.sin(t / 600 + p.phase));
      ctx.beginPath();
      ctx.arc(p.x, p.y, p.r, 0, Math.PI * 2);
      ctx.fill();
    }
    raf = requestAnimationFrame(frame);
  };
  return {
    start() {
      if (raf || reducedMotion()) return;
      size();
      raf = requestAnimationFrame(frame);
    },
    stop() {
      cancelAnimationFrame(raf);
      raf = 0;
    },
  };
}

/** A rotating box of cards in `host`; returns its controller. */
export function mount(host, options = {}) {
  const rotateMs = options.rotateMs ?? ROTATE_MS;
  let list = [];
  let at = 0;
  let paused = false;
  let timer = 0;
  let fx = null;
  const box = document.createElement('div');
  box.className = 'msg-box';
  host.replaceChildren(box);

  const show = (i) => {
    at = list.length ? (i + list.length) % list.length : 0;
    fx?.stop();
    fx = null;
    box.querySelectorAll('.msg-card').forEach((el, n) => el.classList.toggle('is-active', n === at));
    box.querySelectorAll('.msg-dot').forEach((el, n) => el.classList.toggle('is-active', n === at));
    const canvas = box.querySelectorAll('.msg-card')[at]?.querySelector('.msg-fx');
    if (canvas) {
      fx = particleFx(canvas);
      fx.start();
    }
    const bar = box.querySelector('.msg-progress > span');
    if (bar) {
      bar.style.animation = 'none';
      void bar.offsetWidth;
      bar.style.animation = `msg-progress ${rotateMs}ms linear`;
    }
    clearTimeout(timer);
    if (list.length > 1 && !paused) timer = setTimeout(() => show(at + 1), rotateMs);
  };

  const controller = {
    set(messages) {
      const keep = list[at]?.id;
      list = Array.isArray(messages) ? messages.filter(Boolean) : [];
      host.hidden = list.length === 0;
      const dots = list.length > 1 ? list.map(() => '<span class="msg-dot"></span>').join('') : '';
      box.innerHTML =
        `<div class="msg-track">${list.map(cardHTML).join('')}</div>` +
        (list.length > 1 ? `<div class="msg-dots">${dots}</div><div class="msg-progress"><span></span></div>` : '');
      const again = list.findIndex((m) => m.id === keep);
      show(again >= 0 ? again : 0);
    },
    pause(flag) {
      paused = Boolean(flag);
      if (paused) clearTimeout(timer);
      else show(at);
    },
    open(index) {
      show(index);
    },
    index: () => at,
    destroy() {
      clearTimeout(timer);
      fx?.stop();
      host.replaceChildren();
    },
  };
  box.addEventListener('pointerdown', () => controller.pause(true));
  box.addEventListener('pointerup', () => setTimeout(() => controller.pause(false), 250));
  return controller;
}
