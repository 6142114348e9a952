// The badge on the Self Orders menu entry: pending orders placed since the
// screen was last opened, checked from the sign-in screen on every 30 s.
import { byId } from '../shell/dom.js';
import { cloudConfigured, getTenantId, loadCloudSettings } from '../cloud/index.js';
import { countNewPending } from './so-cloud.js';

export const REVIEWED_KEY = 'so_last_reviewed_at';
const NEVER = '1970-01-01T00:00:00.000Z';
const POLL_MS = 30000;
let polling = false;

/** When the screen was last opened (ISO). */
export function lastReviewed() {
  try {
    return localStorage.getItem(REVIEWED_KEY) || NEVER;
  } catch {
    return NEVER;
  }
}

/** Shows `count` on the badge ("99+" above 99); hidden at 0. */
export function soUpdateBadge(count) {
  const el = byId('so-badge');
  if (!el) return;
  const n = Math.max(0, Math.floor(Number(count) || 0));
  el.textContent = n > 99 ? '99+' : String(n);
  el.hidden = n === 0;
}

/** One check; any failure leaves the badge as it is. */
export async function soCheckNewOrders() {
  if (!navigator.onLine || !cloudConfigured() || getTenantId() === 'UNKNOWN') return;
  try {
    const n = await countNewPending(lastReviewed());
    if (n !== null) soUpdateBadge(n);
  } catch {
    /* the next check tries again */
  }
}

/** Opening the screen: the orders so far count as seen. */
export function soSetReviewed(now = new Date()) {
  try {
    localStorage.setItem(REVIEWED_KEY, now.toISOString());
  } catch {
    /* storage off: the badge counts from the last time it was stored */
  }
  soUpdateBadge(0);
}

/** Checks at once and then every 30 s, once per page. */
export async function soStartBadgePolling() {
  if (polling) return;
  polling = true;
  // Before sign-in nothing has read the cloud settings yet.
  if (!cloudConfigured()) await loadCloudSettings().catch(() => null);
  setInterval(() => soCheckNewOrders(), POLL_MS);
  await soCheckNewOrders();
}
