// Tax groups without screens: the rules of adding, editing, deleting and
// assigning, on the tax configuration of the settings record.
import { round2 } from '../../lib/numbers.js';

export const INVALID_GROUP = 'Please enter valid tax group details.';
export const GROUP_IN_USE = 'This tax group is currently assigned. Reassign them first before deleting.';

const sameId = (a, b) => a !== null && a !== undefined && a !== '' && String(a) === String(b);

/**
 * The group list after saving the form: `id` replaces that group's name
 * and rate, no `id` appends a new group keyed by `now`. Returns {groups}
 * or {error}.
 */
export function savedGroups(groups, { id, name, rate }, now = Date.now()) {
  const cleanName = String(name ?? '').trim();
  const text = String(rate ?? '').trim();
  const value = round2(Number(text));
  if (!cleanName || text === '' || !Number.isFinite(Number(text)) || value < 0) return { error: INVALID_GROUP };
  const list = Array.isArray(groups) ? groups : [];
  if (id !== undefined && id !== null && list.some((g) => sameId(g.id, id))) {
    return { groups: list.map((g) => (sameId(g.id, id) ? { ...g, name: cleanName, rate: value } : g)) };
  }
  return { groups: [...list, { id: now, name: cleanName, rate: value }] };
}

/** Whether a customer or the walk-in choice uses the group. */
export function groupInUse(id, customers, config) {
  if (sameId(config?.walkInTaxGroupId, id)) return true;
  return (customers || []).some((c) => c && sameId(c.taxGroupId, id));
}

/** Customers assigned to the group. */
export const customersInGroup = (id, customers) => (customers || []).filter((c) => c && sameId(c.taxGroupId, id));

/**
 * The customer records to write so that exactly `ticked` (keys) are in the
 * group: ticked customers not in it get it, unticked ones in it get null.
 */
export function assignmentChanges(groupId, customers, ticked) {
  const want = new Set([...ticked].map(Number));
  const out = [];
  for (const c of customers || []) {
    if (!c) continue;
    const inGroup = sameId(c.taxGroupId, groupId);
    if (want.has(Number(c.id)) && !inGroup) out.push({ ...c, taxGroupId: groupId });
    else if (!want.has(Number(c.id)) && inGroup) out.push({ ...c, taxGroupId: null });
  }
  return out;
}

/** The assign list's search: name, outlet and "cust-<key>", in lower case. */
export function customerMatches(customer, query) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return true;
  const hay = [customer?.name, customer?.outletName, `cust-${customer?.id}`].map((s) => String(s ?? '').toLowerCase());
  return hay.some((s) => s.includes(q));
}
