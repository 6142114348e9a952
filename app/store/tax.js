// Tax groups and the tax module switch. While the module is off every
// computation uses rate 0 and mode "disabled", whatever the settings hold.

import { state } from './state.js';
import { safeFloat } from '../lib/numbers.js';

/** The tax module as shipped. */
export const ZAV_TAX_ENABLED = false;

const taxSwitch = { enabled: ZAV_TAX_ENABLED };

/** Whether the tax module is switched on. */
export function isTaxEnabled() {
  return taxSwitch.enabled;
}

/** Switches the tax module (tests, and a build that ships it on). */
export function setTaxEnabled(on) {
  taxSwitch.enabled = Boolean(on);
}

/** {rate, groupId, groupName, taxMode} meaning "no tax". */
function noTax(taxMode = 'disabled') {
  return { rate: 0, groupId: null, groupName: '', taxMode };
}

/**
 * Tax rate of a customer record (null = walk-in) under a tax configuration.
 * `options.taxEnabled` overrides the module switch.
 */
export function taxRateInfoFor(customer, { taxConfig = state.taxConfig, taxEnabled = isTaxEnabled() } = {}) {
  const mode = taxConfig?.taxMode || 'disabled';
  if (!taxEnabled || mode === 'disabled') return noTax();
  const groupId = customer ? customer.taxGroupId : taxConfig.walkInTaxGroupId;
  const groups = Array.isArray(taxConfig.taxGroups) ? taxConfig.taxGroups : [];
  const group =
    groupId === null || groupId === undefined || groupId === ''
      ? null
      : groups.find((g) => String(g.id) === String(groupId));
  if (!group) return noTax(mode);
  return { rate: safeFloat(group.rate) / 100, groupId: group.id, groupName: group.name || '', taxMode: mode };
}

/** Finds a customer by key in a list (keys compared as numbers). */
export function findCustomer(customerId, customers = state.customersList) {
  if (customerId === null || customerId === undefined || customerId === '') return null;
  return (customers || []).find((c) => Number(c.id) === Number(customerId)) || null;
}

/**
 * {rate as a fraction, groupId, groupName, taxMode} for a customer key; no key
 * means walk-in.
 */
export function getTaxRateInfo(customerId, options = {}) {
  const customer = findCustomer(customerId, options.customers);
  // A key that names no known customer still counts as a customer with no group.
  const who =
    customer || (customerId === null || customerId === undefined || customerId === '' ? null : { taxGroupId: null });
  return taxRateInfoFor(who, options);
}
