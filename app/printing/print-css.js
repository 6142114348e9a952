// The print settings record and the one style sheet it turns into. No DOM
// here: storage and the style element live in print-settings.js.
import { isThermalPaper } from './paper-clean.js';

/** Web Storage key of the print settings. */
export const ZAV_PRINT_SETTINGS_KEY = 'zav_print_settings';

/**
 * @typedef {object} PrintSettings
 * @property {string} paperSize "A4" | "A5" | "A6" | "Letter" | "Legal" | "Thermal-80" | "Thermal-58" | "Custom"
 * @property {string} orientation "portrait" | "landscape"
 * @property {boolean} fitToPage tighter line height and paddings
 * @property {number} scale font scale in percent
 * @property {number} marginTop mm (also marginBottom, marginLeft, marginRight)
 * @property {string} density "normal" | "compact"
 * @property {string} customWidth mm, for "Custom" (also customHeight)
 * @property {string} borderStyle "original" or a uniform style name
 * @property {string} pageBorderStyle "none" or a page border style name
 */
export const PRINT_DEFAULTS = Object.freeze({
  paperSize: 'A4',
  orientation: 'portrait',
  fitToPage: true,
  scale: 100,
  marginTop: 5,
  marginBottom: 5,
  marginLeft: 5,
  marginRight: 5,
  density: 'normal',
  showQR: true,
  showWatermark: true,
  showSignature: true,
  customWidth: '',
  customHeight: '',
  showBorders: true,
  borderStyle: 'original',
  borderColor: '#000000',
  borderInvoice: true,
  borderHeader: true,
  borderTotals: true,
  borderFooter: true,
  showPageBorder: false,
  pageBorderStyle: 'none',
  pageBorderColor: '#000000',
  pageBorderPadding: '8',
});

export const PAPER_SIZES = Object.freeze({
  A4: ['210mm', '297mm'],
  A5: ['148mm', '210mm'],
  A6: ['105mm', '148mm'],
  Letter: ['8.5in', '11in'],
  Legal: ['8.5in', '14in'],
  'Thermal-80': ['80mm', '297mm'],
  'Thermal-58': ['58mm', '297mm'],
});

const UNIFORM_BORDERS = {
  hairline: '0.5px solid',
  thin: '1px solid',
  medium: '1.5px solid',
  thick: '2px solid',
  double: '3px double',
  dashed: '1px dashed',
  dotted: '1px dotted',
  groove: '2px groove',
  ridge: '2px ridge',
  inset: '2px inset',
  outset: '2px outset',
};

const PAGE_BORDERS = {
  thin: '1px solid',
  medium: '2px solid',
  thick: '3px solid',
  double: '3px double',
  dashed: '1px dashed',
  dotted: '1px dotted',
  groove: '3px groove',
  ridge: '3px ridge',
};

/** A thermal receipt has no room for a signature line: it starts switched off there. */
export const signatureDefault = (paperSize) => !isThermalPaper(paperSize);

/**
 * The defaults with the stored JSON text merged over them; unreadable text
 * gives the defaults. A record that never set `showSignature` takes its
 * paper's default.
 */
export function parsePrintSettings(text) {
  if (text === null || text === undefined || text === '') return { ...PRINT_DEFAULTS };
  try {
    const stored = JSON.parse(text);
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return { ...PRINT_DEFAULTS };
    const merged = { ...PRINT_DEFAULTS, ...stored };
    if (stored.showSignature === undefined) merged.showSignature = signatureDefault(merged.paperSize);
    return merged;
  } catch {
    return { ...PRINT_DEFAULTS };
  }
}

/** [width, height] of the page rule's paper. */
function paperDimensions(s) {
  if (s.paperSize === 'Custom') {
    const w = parseFloat(s.customWidth);
    const h = parseFloat(s.customHeight);
    return w > 0 && h > 0 ? [`${w}mm`, `${h}mm`] : PAPER_SIZES.A4;
  }
  return PAPER_SIZES[s.paperSize] || PAPER_SIZES.A4;
}

const uniformBorder = (style) => UNIFORM_BORDERS[style] || '1px solid';
const pageBorder = (style) => PAGE_BORDERS[style] || '1px solid';

const num = (v, fallback) => {
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : fallback;
};

/** A page margin in mm; unreadable values give the default 5. */
const margin = (v) => num(v, 5);

/** Base font size in px: 8 for compact, 9 otherwise, times the scale. */
export function baseFontPx(s) {
  return ((s.density === 'compact' ? 8 : 9) * num(s.scale, 100)) / 100;
}

// Rules for one document scope; emitted for the print container when
// printing and for the off-screen raster copy on screen.
function documentRules(s, scope) {
  const k = num(s.scale, 100) / 100;
  const px = (n) => `${Math.round(n * k)}px`;
  const r = [];
  const add = (sel, body) =>
    r.push(
      `${sel
        .split(',')
        .map((x) => `${scope} ${x.trim()}`.trim())
        .join(', ')} { ${body} }`,
    );

  r.push(`${scope} { font-size: ${baseFontPx(s)}px; width: 100%; }`);
  if (s.fitToPage) {
    add('.classic-invoice', 'line-height: 1.25;');
    add('.mc-items-table th, .mc-items-table td', 'padding: 3px 2px;');
    add('.mc-meta-table td', 'padding: 2px 0;');
    add('.mc-header', 'padding-bottom: 6px; margin-bottom: 8px;');
    add('.mc-footer', 'margin-top: 10px;');
  }
  add('.mc-title', `font-size: ${px(22)};`);
  add('.mc-subtitle', `font-size: ${px(10)};`);
  add('.mc-items-table th, .mc-items-table td', `font-size: ${px(11)};`);
  add('.mc-totals-row', `font-size: ${px(11)};`);
  add('.mc-totals-row.grand', `font-size: ${px(14)};`);
  add('.mc-cn-title', `font-size: ${px(22)};`);

  if (!s.showQR) add('#qrcode, #qrcode + *, #cn-qrcode, #cn-qrcode + *', 'display: none !important;');
  if (!s.showWatermark) add('.cn-watermark', 'display: none !important;');

  if (s.showPageBorder && s.pageBorderStyle && s.pageBorderStyle !== 'none') {
    const pad = num(s.pageBorderPadding, 8);
    add(
      '.classic-invoice',
      `border: ${pageBorder(s.pageBorderStyle)} ${s.pageBorderColor || '#000000'}; padding: ${pad}px;`,
    );
  }
  if (!s.showSignature) add('.mc-footer > :last-child', 'display: none !important;');

  if (!s.showBorders) {
    add(
      '.mc-items-table, .mc-items-table th, .mc-items-table td, .mc-meta-table, .mc-meta-table td, .mc-header, .mc-totals, .mc-totals-row, .mc-footer',
      'border: none !important;',
    );
  } else if (s.borderStyle && s.borderStyle !== 'original') {
    const b = `${uniformBorder(s.borderStyle)} ${s.borderColor || '#000000'}`;
    if (s.borderInvoice) {
      add('.mc-items-table', `border: ${b} !important; border-collapse: collapse;`);
      add('.mc-items-table th, .mc-items-table td', `border: ${b} !important;`);
      add('.mc-meta-table td', `border: ${b} !important; padding: 4px 6px;`);
    }
    if (s.borderHeader) add('.mc-header', `border-bottom: ${b} !important;`);
    if (s.borderTotals) {
      add('.mc-totals', `border-top: ${b} !important;`);
      add('.mc-totals-row.grand', `border-top: ${b} !important; border-bottom: ${b} !important;`);
    }
    if (s.borderFooter) add('.mc-footer', `border-top: ${b} !important;`);
  }
  return r;
}

const MM_PER_UNIT = { mm: 1, cm: 10, in: 25.4 };
const toMm = (length) => {
  const m = /^(.+?)(mm|cm|in)$/.exec(length);
  return m ? Number(m[1]) * MM_PER_UNIT[m[2]] : NaN;
};
const hundredths = (n) => Math.round(n * 100) / 100;

/**
 * The page that buildPrintCss asks for, in mm rounded to hundredths, for a
 * host that lays out print pages itself: the paper after orientation and
 * the four margins.
 * @returns {{width: number, height: number, top: number, right: number, bottom: number, left: number}}
 */
export function printPageMm(s) {
  const [w, h] = paperDimensions(s).map(toMm);
  const landscape = s.orientation === 'landscape';
  return {
    width: hundredths(landscape ? h : w),
    height: hundredths(landscape ? w : h),
    top: hundredths(margin(s.marginTop)),
    right: hundredths(margin(s.marginRight)),
    bottom: hundredths(margin(s.marginBottom)),
    left: hundredths(margin(s.marginLeft)),
  };
}

/**
 * The generated style sheet. A CSS page size takes either two lengths or a
 * named size with an orientation, never both, so landscape swaps the lengths.
 */
export function buildPrintCss(s) {
  const [w, h] = paperDimensions(s);
  const size = s.orientation === 'landscape' ? `${h} ${w}` : `${w} ${h}`;
  const m = (v) => `${margin(v)}mm`;
  const page = `@page { size: ${size}; margin: ${m(s.marginTop)} ${m(s.marginRight)} ${m(s.marginBottom)} ${m(s.marginLeft)}; }`;
  return [
    page,
    '@media print {',
    ...documentRules(s, '#printable-invoice').map((x) => `  ${x}`),
    '}',
    ...documentRules(s, '.zav-bt-host'),
  ].join('\n');
}
