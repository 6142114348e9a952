// Print settings kept per machine in Web Storage, and the generated style
// sheet "dynamic-print-css" that applies them to the print container.

import { ZAV_PRINT_SETTINGS_KEY, parsePrintSettings, buildPrintCss } from './print-css.js';
import { zavRequireAdmin } from '../auth/session.js';

function storage() {
  try {
    return globalThis.localStorage || null;
  } catch {
    return null; // storage blocked: the defaults still print
  }
}

/** The stored record merged over the defaults. */
export function getPrintSettings() {
  let text = null;
  try {
    text = storage()?.getItem(ZAV_PRINT_SETTINGS_KEY) ?? null;
  } catch {
    text = null;
  }
  return parsePrintSettings(text);
}

/**
 * Merges `patch` over the current record, stores it, applies it and returns
 * it; null for anyone but an administrator.
 */
export function savePrintSettings(patch) {
  if (!zavRequireAdmin()) return null;
  const next = { ...getPrintSettings(), ...(patch || {}) };
  try {
    storage()?.setItem(ZAV_PRINT_SETTINGS_KEY, JSON.stringify(next));
  } catch (err) {
    console.error('Print settings not stored:', err);
  }
  applyPrintSettings(next);
  return next;
}

/** Forgets the stored record (administrators only); the next read gives the defaults. */
export function resetPrintSettings() {
  if (!zavRequireAdmin()) return false;
  try {
    storage()?.removeItem(ZAV_PRINT_SETTINGS_KEY);
  } catch {
    /* nothing stored then */
  }
  applyPrintSettings();
  return true;
}

/** Rebuilds the style element "dynamic-print-css" (created in the head when missing). */
export function applyPrintSettings(settings) {
  if (typeof document === 'undefined') return;
  let el = document.getElementById('dynamic-print-css');
  if (!el) {
    el = document.createElement('style');
    el.id = 'dynamic-print-css';
    document.head.appendChild(el);
  }
  el.textContent = buildPrintCss(settings || getPrintSettings());
}
