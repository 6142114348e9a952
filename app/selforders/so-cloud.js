// The self orders in the cloud store: reading them with their lines,
// writing back their status, and counting the new ones for the badge.
import { soFetch, soRequest, tenantFilter } from '../cloud/index.js';

/** The tenant's orders with their lines embedded, newest first. */
export async function fetchOrders() {
  const rows = await soFetch(`self_orders?${tenantFilter()}&select=*,self_order_items(*)&order=created_at.desc`);
  return Array.isArray(rows) ? rows : [];
}

/** The fields every status change writes: the status, when and by whom. */
export function statusFields(status, by, now = new Date()) {
  const at = now.toISOString();
  return { status, updated_at: at, status_changed_at: at, status_changed_by: by };
}

/**
 * Writes `fields` onto order `id`. An answer without the row means the
 * order was not changed (gone, or another tenant's): that is a failure.
 */
export async function patchOrder(id, fields) {
  const rows = await soFetch(`self_orders?id=eq.${encodeURIComponent(id)}&${tenantFilter()}`, 'PATCH', fields);
  if (Array.isArray(rows) && rows.length === 0) throw new Error('Order not found in the cloud store');
  return rows;
}

/** How many orders are pending and newer than `since` (ISO); null when the store could not say. */
export async function countNewPending(since) {
  const res = await soRequest(
    `self_orders?${tenantFilter()}&status=eq.PENDING&created_at=gt.${encodeURIComponent(since)}&select=id`,
  );
  if (!res.ok) return null;
  const rows = await res.json().catch(() => null);
  return Array.isArray(rows) ? rows.length : null;
}
