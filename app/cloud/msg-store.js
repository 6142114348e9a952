// Messages on the device (drafts, live and expired copies) and their cloud
// rows: publish, remove, pull, and the sweep that removes expired ones.
import { getTenantId, soRequest, tenantFilter } from './cloud-request.js';

export const MSG_LIMITS = Object.freeze({ live: 10, sweepFirstMs: 20000, sweepMs: 60000 });
export const EXPIRY_PRESETS = Object.freeze({
  '1h': 3600000,
  '6h': 21600000,
  '24h': 86400000,
  '3d': 259200000,
  '7d': 604800000,
  '30d': 2592000000,
});

const storeKey = (tenant = getTenantId()) => `zav_msgs_v1_${tenant}`;

export function loadMessages() {
  try {
    const v = JSON.parse(localStorage.getItem(storeKey()) || '{}');
    return { items: Array.isArray(v.items) ? v.items : [], pend: Array.isArray(v.pend) ? v.pend : [] };
  } catch {
    return { items: [], pend: [] };
  }
}

export function saveMessages(data) {
  try {
    localStorage.setItem(storeKey(), JSON.stringify({ items: data.items, pend: data.pend }));
  } catch (err) {
    console.error('Messages not saved:', err);
  }
}

export function newMessageId() {
  if (crypto.randomUUID) return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

async function check(res) {
  if (res.ok) return;
  const text = (await res.text().catch(() => '')).slice(0, 140);
  throw new Error(`Cloud error ${res.status}${text ? `: ${text}` : ''}`);
}

export function cloudRow(m, tenant = getTenantId()) {
  const color = (c) => (c ? c : null);
  return {
    id: m.id,
    tenant_id: tenant,
    header: m.header || '',
    title: m.title || '',
    subtitle: m.subtitle || '',
    details: m.details || '',
    footer: m.footer || '',
    style: m.style || 'hybrid',
    bg_color: color(m.bg_color),
    title_color: color(m.title_color),
    text_color: color(m.text_color),
    accent_color: color(m.accent_color),
    audience: m.audience === 'selected' ? 'selected' : 'all',
    customer_ids: m.audience === 'selected' ? (m.customer_ids || []).map(Number) : [],
    sort_order: Number(m.sort_order) || 0,
    is_active: true,
    expires_at: m.expires_at || null,
  };
}

export async function publishMessage(m) {
  await check(
    await soRequest('zav_messages?on_conflict=id', 'POST', [cloudRow(m)], 'resolution=merge-duplicates,return=minimal'),
  );
}

export async function removeMessage(id) {
  await check(
    await soRequest(
      `zav_messages?id=eq.${encodeURIComponent(id)}&${tenantFilter()}`,
      'DELETE',
      undefined,
      'return=minimal',
    ),
  );
}

export async function pullMessages() {
  const res = await soRequest(
    `zav_messages?${tenantFilter()}&order=sort_order.asc,created_at.asc`,
    'GET',
    undefined,
    'return=minimal',
  );
  await check(res);
  const rows = await res.json();
  return Array.isArray(rows) ? rows : [];
}

const expired = (m, now) => Boolean(m.expires_at) && Date.parse(m.expires_at) <= now;

/** Folds the cloud rows into the device list. */
export function mergePulled(data, rows, now = Date.now()) {
  const cloudIds = new Set(rows.map((r) => r.id));
  const byId = new Map(data.items.map((m) => [m.id, m]));
  for (const r of rows) byId.set(r.id, { ...byId.get(r.id), ...r, status: 'live' });
  for (const m of byId.values()) {
    if (m.status === 'live' && !cloudIds.has(m.id) && !data.pend.includes(m.id)) {
      m.status = expired(m, now) ? 'expired' : 'draft';
    }
  }
  return { items: [...byId.values()], pend: data.pend };
}

const sweeping = { on: false };

/**
 * Live messages past their expiry become expired; pending removals are sent.
 * True when something changed. Each step reads the list afresh and saves at
 * once, so what the manager saves while a removal is on its way stays.
 */
export async function sweepMessages(now = Date.now()) {
  if (sweeping.on || getTenantId() === 'UNKNOWN') return false;
  sweeping.on = true;
  try {
    const data = loadMessages();
    let changed = false;
    for (const m of data.items) {
      if (m.status === 'live' && expired(m, now)) {
        m.status = 'expired';
        if (!data.pend.includes(m.id)) data.pend.push(m.id);
        changed = true;
      }
    }
    if (changed) saveMessages(data);
    for (const id of data.pend) {
      try {
        await removeMessage(id);
      } catch {
        break;
      }
      const fresh = loadMessages();
      fresh.pend = fresh.pend.filter((x) => x !== id);
      saveMessages(fresh);
      changed = true;
    }
    return changed;
  } finally {
    sweeping.on = false;
  }
}
