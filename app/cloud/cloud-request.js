// Requests to the shop's cloud store (a PostgREST-style REST interface). The
// base URL and the API key are an administrator's settings; without a key the
// cloud features stay off. Every row carries the business's tenant id.

/** Web Storage key of the tenant id. */
export const TENANT_KEY = 'zav_tenant_id';

const cloud = { base: '', key: '' };
const bound = { known: false, value: false };

/**
 * The origin of a cloud base URL, or null when requests may not go there:
 * https only, or http on 127.0.0.1 (the host lets that through for tests only).
 */
export function cloudBaseOrigin(text) {
  try {
    const u = new URL(String(text ?? '').trim());
    if (u.username || u.password || u.search || u.hash) return null;
    if (u.protocol === 'https:' || (u.protocol === 'http:' && u.hostname === '127.0.0.1')) return u.origin;
  } catch {
    /* not a URL */
  }
  return null;
}

/** Takes the saved settings; a base URL that is no allowed origin switches the cloud off. */
export function setCloudConfig({ base, key } = {}) {
  const origin = cloudBaseOrigin(base);
  const path = origin ? new URL(String(base).trim()).pathname.replace(/\/+$/, '') : '';
  cloud.base = origin ? origin + path : '';
  cloud.key = typeof key === 'string' ? key.trim() : '';
  bound.known = false;
}

/** True when a base URL and an API key are set. */
export const cloudConfigured = () => Boolean(cloud.base && cloud.key);

/** The tenant id, or "UNKNOWN" when none is stored. */
export function getTenantId() {
  try {
    const id = localStorage.getItem(TENANT_KEY);
    return id && id.trim() ? id.trim() : 'UNKNOWN';
  } catch {
    return 'UNKNOWN';
  }
}

/** "tenant_id=eq." with the tenant id encoded for a query. */
export const tenantFilter = (tenant = getTenantId()) => `tenant_id=eq.${encodeURIComponent(tenant)}`;

/** A fresh header object, in the order the store expects. */
export function soHeaders() {
  return {
    'Content-Type': 'application/json',
    apikey: cloud.key,
    Authorization: `Bearer ${cloud.key}`,
    Prefer: 'return=representation',
  };
}

function requireCloud() {
  if (!cloudConfigured()) throw new Error('Cloud store not configured');
}

/** One raw request to base + "/rest/v1/" + endpoint; `prefer` replaces the Prefer header. */
export async function soRequest(endpoint, method = 'GET', body, prefer) {
  requireCloud();
  const headers = soHeaders();
  if (prefer) headers.Prefer = prefer;
  const init = { method, headers, cache: 'no-store' };
  if (body !== undefined) init.body = JSON.stringify(body);
  return fetch(`${cloud.base}/rest/v1/${endpoint}`, init);
}

async function jsonOf(res) {
  const text = await res.text();
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

/** One request; an unsuccessful status fails with "Supabase error " + status. */
export async function soFetch(endpoint, method = 'GET', body) {
  const res = await soRequest(endpoint, method, body);
  if (!res.ok) throw new Error(`Supabase error ${res.status}`);
  return jsonOf(res);
}

/** A remote procedure call; resolves with its JSON answer (null when not JSON). */
export async function zavSupaRPC(name, params) {
  requireCloud();
  const { Prefer, ...headers } = soHeaders();
  const res = await fetch(`${cloud.base}/rest/v1/rpc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers,
    cache: 'no-store',
    body: JSON.stringify(params ?? {}),
  });
  const answer = await jsonOf(res);
  if (!res.ok) throw new Error(answer?.message || answer?.error || `Server error ${res.status}`);
  return answer;
}

/** True when the self-order app has been connected for this business; never fails. */
export async function isTenantBound(forceCheck) {
  const tenant = getTenantId();
  if (tenant === 'UNKNOWN' || !cloudConfigured()) return false;
  if (!forceCheck && bound.known) return bound.value;
  let value = false;
  try {
    const res = await soRequest(`tenant_bindings?${tenantFilter(tenant)}&select=tenant_id&limit=1`);
    const rows = res.ok ? await jsonOf(res) : null;
    value = Array.isArray(rows) && rows.length > 0;
  } catch {
    value = false;
  }
  bound.known = true;
  bound.value = value;
  return value;
}

/** Forgets the cached connection answer (the tenant id or the settings changed). */
export function forgetTenantBinding() {
  bound.known = false;
}
