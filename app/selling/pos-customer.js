// The customer of the open invoice: the search list, "Prev Credit" and the
// alerts about overdue credit, the credit limit and the automatic discount.

import { state } from '../store/state.js';
import { esc, nameText } from '../lib/text.js';
import { safeFloat, formatCustomerId, formatMoney } from '../lib/numbers.js';
import { calculateCartTotals, zavB2CCustChanged } from './cart-totals.js';
import { findCustomer } from '../store/tax.js';
import { getCustomerOverdueInfo } from '../lib/overdue.js';
import { byId } from '../shell/dom.js';
import { POS_IDS, posCustomerId } from './pos-state.js';
import { makeSearchableDropdown } from '../shell/searchable-dropdown.js';

const money = (v) => formatMoney(v);
let customerList = null;

/** The list text of a customer. */
export function customerListText(c) {
  return `${formatCustomerId(c.id)} | ${nameText(c.name)} (${c.outletName || '-'}) - Bal: ${state.currencySymbol}${money(c.balance)}`;
}

/** The search text put back for a customer of a restored edit or draft. */
function customerRestoreText(c) {
  return `CUST-${c.id} | ${nameText(c.name)} (${c.outletName || '-'}) - Bal: ${state.currencySymbol}${money(c.balance)}`;
}

/** The alert lines for a customer (none for walk-in). */
function customerAlertLines(c, now = Date.now()) {
  if (!c) return [];
  const sym = state.currencySymbol;
  const lines = [];
  const { overdue } = getCustomerOverdueInfo(c, now);
  if (overdue > 0) lines.push({ kind: 'danger', text: `OVERDUE ALERT: ${sym} ${money(overdue)} pending > 60 DAYS.` });
  if (safeFloat(c.creditLimit) > 0) {
    lines.push({
      kind: 'info',
      text: `Credit Limit: ${sym} ${money(c.creditLimit)} | Bal: ${sym} ${money(c.balance)}`,
    });
  }
  if (safeFloat(c.discountPct) > 0)
    lines.push({ kind: 'success', text: `Auto-Discount: ${safeFloat(c.discountPct)}%` });
  return lines;
}

/** Shows the chosen customer's alerts; hidden for walk-in or when none applies. */
export function updatePosCustomerAlerts() {
  const box = byId(POS_IDS.alerts);
  if (!box) return;
  const lines = customerAlertLines(findCustomer(posCustomerId()));
  box.innerHTML = lines.map((l) => `<div class="pos-alert pos-alert-${l.kind}">${esc(l.text)}</div>`).join('');
  box.hidden = lines.length === 0;
}

function showPrevCredit(c) {
  const el = byId(POS_IDS.prevCredit);
  if (el) el.textContent = `Prev Credit: ${state.currencySymbol} ${money(c ? c.balance : 0)}`;
}

/** After the customer changed: Prev Credit, alerts, totals and the B2C state. */
function posCustomerChanged() {
  const c = findCustomer(posCustomerId());
  showPrevCredit(c);
  updatePosCustomerAlerts();
  calculateCartTotals();
  zavB2CCustChanged();
}

/**
 * Selects a customer by key (null = walk-in), filling the search field with
 * `text` or the restore text. Used when an edit or a draft is put back.
 */
export function zavPosSetCustomer(customerId, text) {
  const hidden = byId(POS_IDS.customer);
  const search = byId(POS_IDS.customerSearch);
  const c = findCustomer(customerId);
  if (hidden) hidden.value = customerId === null || customerId === undefined ? '' : String(customerId);
  if (search) search.value = text ?? (c ? customerRestoreText(c) : '');
  posCustomerChanged();
}

/** The customer search list; made once, its items follow the shared list. */
export function setupCustomerSearch() {
  if (customerList || !byId(POS_IDS.customerSearch)) return customerList;
  customerList = makeSearchableDropdown({
    input: POS_IDS.customerSearch,
    hidden: POS_IDS.customer,
    list: POS_IDS.customerList,
    items: () => state.customersList,
    display: customerListText,
    valueKey: 'id',
    openOnFocus: true,
    // A name typed in full and Enter at once picks that customer.
    enterPicksOnly: true,
    onSelect: (_c, how) => {
      posCustomerChanged();
      if (how.byKey) byId(POS_IDS.search)?.focus();
    },
    // Typing clears the choice, so the sale is walk-in until one is picked.
    onInput: () => posCustomerChanged(),
  });
  return customerList;
}
