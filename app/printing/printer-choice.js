// The printer choice box of the Print Settings screen. The host keeps the
// choice; the bridge lists each physical printer a second time with the
// direct tag " [thermal direct]", which means raw thermal printing.

import { esc } from '../lib/text.js';
import { byId } from '../shell/dom.js';
import { emit, EVENTS } from '../lib/events.js';
import { zavRequireAdmin } from '../auth/session.js';

const bridge = () => globalThis.ZAVStorage || null;

function optionHtml(value, text, current) {
  return `<option value="${esc(value)}"${value === current ? ' selected' : ''}>${esc(text)}</option>`;
}

/**
 * Options markup: "System default printer" first, then each printer,
 * " (default)" after the system default's name; `current` is selected.
 * @param {{name:string, isDefault:boolean}[]} printers
 */
function printerOptionsHtml(printers, current) {
  const rows = [optionHtml('', 'System default printer', current)];
  for (const p of printers || []) {
    if (!p || typeof p.name !== 'string') continue;
    rows.push(optionHtml(p.name, p.isDefault ? `${p.name} (default)` : p.name, current));
  }
  return rows.join('');
}

/** Bluetooth printers of other hosts, by address. */
function bluetoothOptionsHtml(list, current) {
  const rows = [optionHtml('', 'None (use the Android print dialog)', current)];
  for (const p of list || []) {
    const address = String(p?.address ?? p ?? '');
    if (address) rows.push(optionHtml(address, p?.name ? `${p.name} (${address})` : address, current));
  }
  return rows.join('');
}

// The desktop window prints without asking; in a browser (browser mode,
// served over http) the browser's own print dialog opens for a document.
function printerHint(inBrowser) {
  return inBrowser
    ? 'The browser asks where to print each document: choose this printer and its paper size in its print dialog. Thermal direct printers print at once.'
    : 'Prints directly with no dialog. Set the paper size once in the printer settings of this computer.';
}

const inBrowser = () => /^https?:$/.test(globalThis.location?.protocol || '');

function parseList(value) {
  if (Array.isArray(value)) return value;
  try {
    const list = JSON.parse(value);
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

/** Fills the printer box from the host; hides it when the host prints no other way. */
export async function zavLoadPrinters() {
  const box = byId('zav-printer-box');
  const select = byId('zav-printer-select');
  const hint = byId('zav-printer-hint');
  if (!box || !select) return;
  const b = bridge();
  if (b && typeof b.getPrinters === 'function') {
    let list = [];
    try {
      list = await b.getPrinters();
    } catch {
      list = [];
    }
    let current = '';
    try {
      current = String(b.getPrinter?.() ?? '');
    } catch {
      current = '';
    }
    select.innerHTML = printerOptionsHtml(Array.isArray(list) ? list : [], current);
    if (hint) hint.textContent = printerHint(inBrowser());
    box.hidden = false;
  } else if (b && typeof b.getBtPrinters === 'function') {
    let list = [];
    try {
      list = parseList(await b.getBtPrinters());
    } catch {
      list = [];
    }
    let current = '';
    try {
      current = String(b.getBtPrinter?.() ?? '');
    } catch {
      current = '';
    }
    select.innerHTML = bluetoothOptionsHtml(list, current);
    if (hint)
      hint.textContent =
        'Pair the printer in Android Bluetooth settings first, allow the Bluetooth permission, tap Refresh, then choose it. Set Paper Size above to Thermal 58mm or 80mm.';
    box.hidden = false;
  } else {
    box.hidden = true;
  }
}

/** Stores the chosen printer with the host. */
export function zavPrinterChosen(value) {
  if (!zavRequireAdmin()) return false;
  const b = bridge();
  try {
    if (b && typeof b.setPrinter === 'function') b.setPrinter(value);
    else if (b && typeof b.setBtPrinter === 'function') b.setBtPrinter(value);
  } catch (err) {
    console.error('Printer choice not stored:', err);
  }
  emit(EVENTS.notice, 'Printer saved.', 'success', 2500);
  return true;
}
