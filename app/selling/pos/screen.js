// The POS Terminal screen.
import { staggerCards } from '../../shell/views.js';
import { byId, say } from '../../shell/dom.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { renderPOS, saveDraft } from '../pos-screen.js';
import { completeSale } from '../pos-complete-sale.js';
import { populateCategoryFilter, filterPOSProducts, handleMergedSearchEnter } from '../pos-products.js';
import { loadSaleTypePreference, toggleTenderedInput, showCashChange } from '../pos-modes.js';
import { calculateCartTotals, zavApplyTaxSwitch } from '../cart-totals.js';
import { POS_IDS } from '../pos-state.js';
import { on, EVENTS } from '../../lib/events.js';
import { onPosKey, focusPosSearchSoon, showKeysInTitles, isTextField } from '../pos-keys.js';

// The category choice follows the products, whenever the shared lists load.
on(EVENTS.listsLoaded, () => populateCategoryFilter());

// Controls whose markup wires its own handler are left to it.
const wiredInline = (el, attr) => el.hasAttribute(attr);

function onClick(event) {
  const taken = onPosClick(event);
  // A click that leaves no field in use hands the focus back to the search.
  if (event.target.closest?.('#view-pos') && !isTextField(event.target)) focusPosSearchSoon();
  return taken;
}

function onPosClick(event) {
  const t = event.target;
  const draft = t.closest('#' + POS_IDS.saveDraft);
  if (draft && !wiredInline(draft, 'onclick')) {
    zavSingleRun('save-draft', draft, () => saveDraft()).catch((err) => {
      console.error('[ZAV] Save failed:', err);
      say('Could not save\n' + (err?.message || 'Unexpected error. Please try again.'));
    });
    return true;
  }
  const complete = t.closest('#' + POS_IDS.complete);
  if (complete && !wiredInline(complete, 'onclick')) {
    completeSale();
    return true;
  }
  return false;
}

function onChange(event) {
  const id = event.target.id;
  if (id === POS_IDS.category) {
    filterPOSProducts();
    return true;
  }
  if (id === POS_IDS.payment) {
    toggleTenderedInput();
    calculateCartTotals();
    return true;
  }
  return false;
}

function onInput(event) {
  if (event.target.id !== POS_IDS.cashTendered) return false;
  showCashChange();
  return true;
}

function onKeyDown(event) {
  if (onPosKey(event)) return true;
  if (event.key !== 'Enter') return false;
  const t = event.target;
  if (t.id === POS_IDS.search) {
    handleMergedSearchEnter(event);
    return true;
  }
  if (t.matches && t.matches('input') && t.closest('#' + POS_IDS.cart)) {
    event.preventDefault();
    t.blur();
    byId(POS_IDS.search)?.focus();
    return true;
  }
  return false;
}

/** @type {import('../../shell/views.js').Screen} */
export default {
  id: 'pos',
  menu: { label: 'POS Terminal', icon: 'fa-cash-register' },
  roles: 'any',
  enter() {
    renderPOS();
    showKeysInTitles();
    staggerCards('#view-pos .product-card', 30);
    focusPosSearchSoon();
  },
  // The tax switch's page class applies from the first screen on.
  start() {
    loadSaleTypePreference();
    zavApplyTaxSwitch();
  },
  bindings: { click: onClick, change: onChange, input: onInput, keydown: onKeyDown },
};
