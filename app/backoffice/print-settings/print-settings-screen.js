// The Print Settings screen: every control stores its field the moment it
// changes, so the next print already looks the way the screen shows.

import {
  getPrintSettings,
  savePrintSettings,
  resetPrintSettings,
  applyPrintSettings,
  zavLoadPrinters,
  printTestPage,
  zavApplyFontSettings,
  signatureDefault,
} from '../../printing/index.js';
import { showRedWarning } from '../../shell/confirm.js';
import { byId, say } from '../../shell/dom.js';

/** [control id, field, kind]; kinds: select, check, text (stored on input), number, color, range. */
const PRINT_CONTROLS = Object.freeze([
  ['ps-paper-size', 'paperSize', 'select'],
  ['ps-orientation', 'orientation', 'select'],
  ['ps-fit-to-page', 'fitToPage', 'check'],
  ['ps-density', 'density', 'select'],
  ['ps-show-qr', 'showQR', 'check'],
  ['ps-show-watermark', 'showWatermark', 'check'],
  ['ps-show-signature', 'showSignature', 'check'],
  ['ps-show-page-border', 'showPageBorder', 'check'],
  ['ps-page-border-style', 'pageBorderStyle', 'select'],
  ['ps-page-border-color', 'pageBorderColor', 'color'],
  ['ps-page-border-padding', 'pageBorderPadding', 'text'],
  ['ps-show-borders', 'showBorders', 'check'],
  ['ps-border-style', 'borderStyle', 'select'],
  ['ps-border-color', 'borderColor', 'color'],
  ['ps-border-invoice', 'borderInvoice', 'check'],
  ['ps-border-header', 'borderHeader', 'check'],
  ['ps-border-totals', 'borderTotals', 'check'],
  ['ps-border-footer', 'borderFooter', 'check'],
  ['ps-custom-width', 'customWidth', 'text'],
  ['ps-custom-height', 'customHeight', 'text'],
  ['ps-margin-top', 'marginTop', 'number'],
  ['ps-margin-right', 'marginRight', 'number'],
  ['ps-margin-bottom', 'marginBottom', 'number'],
  ['ps-margin-left', 'marginLeft', 'number'],
  ['ps-scale', 'scale', 'range'],
]);

// A margin that is not a number keeps its default; the scale falls back to 100.
function readControl(el, kind) {
  if (kind === 'check') return el.checked;
  if (kind === 'range' || kind === 'number') {
    const n = parseFloat(el.value);
    if (Number.isFinite(n)) return n;
    return kind === 'range' ? 100 : 5;
  }
  return el.value;
}

function showCustomSize(paperSize) {
  const wrap = byId('ps-custom-size-wrap');
  if (wrap) wrap.hidden = paperSize !== 'Custom';
}

function showScale(value) {
  const label = byId('ps-scale-value');
  if (label) label.textContent = `${value}%`;
}

/** Copies the record into the controls, fills the printer box, applies. */
export function loadPrintSettingsUI() {
  initPrintSettingsListeners();
  const s = getPrintSettings();
  for (const [id, field, kind] of PRINT_CONTROLS) {
    const el = byId(id);
    if (!el) continue;
    if (kind === 'check') el.checked = Boolean(s[field]);
    else el.value = s[field] ?? '';
  }
  showCustomSize(s.paperSize);
  showScale(s.scale);
  Promise.resolve(zavLoadPrinters()).catch((err) => console.error('Printer list failed:', err));
  applyPrintSettings(s);
}

let bound = false;

/** Binds the controls and buttons once. */
export function initPrintSettingsListeners() {
  if (bound || typeof document === 'undefined') return;
  if (!byId('ps-paper-size')) return; // the screen is not on this page
  bound = true;
  for (const [id, field, kind] of PRINT_CONTROLS) {
    const el = byId(id);
    if (!el) continue;
    const store = () => {
      const value = readControl(el, kind);
      if (field === 'paperSize') {
        // A new paper brings its own signature default; the box can still be ticked after.
        const showSignature = signatureDefault(value);
        savePrintSettings({ paperSize: value, showSignature });
        const box = byId('ps-show-signature');
        if (box) box.checked = showSignature;
        showCustomSize(value);
        return;
      }
      savePrintSettings({ [field]: value });
      if (field === 'scale') showScale(value);
    };
    el.addEventListener(kind === 'text' || kind === 'range' ? 'input' : 'change', store);
    if (kind === 'range') el.addEventListener('change', store);
  }
  byId('ps-save-btn')?.addEventListener('click', onSave);
  byId('ps-reset-btn')?.addEventListener('click', onReset);
  byId('ps-test-print-btn')?.addEventListener('click', () => printTestPage());
  byId('zav-printer-refresh')?.addEventListener('click', () => zavLoadPrinters());
}

function onSave() {
  const s = getPrintSettings();
  applyPrintSettings(s);
  say(
    `✅ Print Settings Saved Successfully!\n\nPaper: ${s.paperSize}\nOrientation: ${s.orientation}\nScale: ${s.scale}%\nDensity: ${s.density}`,
  );
}

async function onReset() {
  const yes = await showRedWarning('⚠️ RESET PRINT SETTINGS\nAll print settings will be reset to default.\nContinue?');
  if (!yes) return;
  resetPrintSettings();
  loadPrintSettingsUI();
}

/** Page load: the chosen fonts, then the screen filled and bound and the generated style sheet applied. */
export function zavPrintingStartup() {
  zavApplyFontSettings();
  loadPrintSettingsUI();
}
