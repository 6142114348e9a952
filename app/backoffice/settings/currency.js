// Currency labels: every element of class "cur-sym" shows the symbol.

import { state } from '../../store/state.js';

/** Writes the currency symbol into every currency label. */
export function updateCurrencyDisplay() {
  if (typeof document === 'undefined') return;
  for (const el of document.querySelectorAll('.cur-sym')) el.textContent = state.currencySymbol || '';
}
