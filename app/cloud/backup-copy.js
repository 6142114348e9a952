// The cloud copy of the users' backup passwords. Changes wait in a queue in
// Web Storage until the cloud confirms them, so nothing is lost offline. The
// confirmed map keeps a SHA-256 fingerprint of each password, never the value.
import { getAllUsers } from '../auth/accounts.js';
import { cloudConfigured, getTenantId, zavSupaRPC } from './cloud-request.js';

export const BP_KEYS = Object.freeze({ queue: 'zav_bp_queue_v1', synced: 'zav_bp_synced_v1' });
export const BP_TIMES = Object.freeze({ firstMs: 10000, periodMs: 600000, onlineMs: 1500 });

const flushing = { on: false };

function readMap(key) {
  try {
    const v = JSON.parse(localStorage.getItem(key) || '{}');
    return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch {
    return {};
  }
}

function writeMap(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    /* storage full or blocked: the entries are queued again by the next pass */
  }
}

/** SHA-256 of the password, in hex. */
export async function fingerprint(password) {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(String(password)));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

const sameEntry = (a, b) => Boolean(a && b) && a.d === b.d && a.b === b.b;

/** Queues a copy of a user's backup password and tries to send it. */
export function zavBpPush(username, backupPassword, displayName, role) {
  if (!username || !backupPassword) return Promise.resolve();
  const queue = readMap(BP_KEYS.queue);
  queue[username] = { u: username, b: backupPassword, n: displayName || username, r: role || '', d: false };
  writeMap(BP_KEYS.queue, queue);
  return zavBpFlush();
}

/** Queues the removal of a deleted user's copy and tries to send it. */
export function zavBpRemove(username) {
  if (!username) return Promise.resolve();
  const queue = readMap(BP_KEYS.queue);
  queue[username] = { u: username, d: true };
  writeMap(BP_KEYS.queue, queue);
  const synced = readMap(BP_KEYS.synced);
  delete synced[username];
  writeMap(BP_KEYS.synced, synced);
  return zavBpFlush();
}

async function sendOne(tenant, entry) {
  const answer = entry.d
    ? await zavSupaRPC('delete_backup_password', { p_tenant_id: tenant, p_username: entry.u })
    : await zavSupaRPC('sync_backup_password', {
        p_tenant_id: tenant,
        p_username: entry.u,
        p_display_name: entry.n,
        p_role: entry.r,
        p_backup_password: entry.b,
      });
  return answer?.ok === true;
}

/** Sends the queue; an entry leaves it only once the cloud confirmed it. */
export async function zavBpFlush() {
  if (flushing.on || !navigator.onLine || !cloudConfigured()) return;
  const tenant = getTenantId();
  if (tenant === 'UNKNOWN' || !Object.keys(readMap(BP_KEYS.queue)).length) return;
  flushing.on = true;
  try {
    for (const [name, entry] of Object.entries(readMap(BP_KEYS.queue))) {
      let ok = false;
      try {
        ok = await sendOne(tenant, entry);
      } catch {
        ok = false;
      }
      if (!ok) continue;
      const queue = readMap(BP_KEYS.queue);
      // A newer entry queued while this one was on its way stays.
      if (sameEntry(queue[name], entry)) {
        delete queue[name];
        writeMap(BP_KEYS.queue, queue);
      }
      if (!entry.d) {
        const synced = readMap(BP_KEYS.synced);
        synced[name] = await fingerprint(entry.b);
        writeMap(BP_KEYS.synced, synced);
      }
    }
  } finally {
    flushing.on = false;
  }
}

/** Queues every account whose backup password the cloud has not confirmed, then sends. */
export async function zavBpSyncAll() {
  const users = (await getAllUsers()) || [];
  const queue = readMap(BP_KEYS.queue);
  const synced = readMap(BP_KEYS.synced);
  let added = false;
  for (const u of users) {
    if (!u?.username || !u.backupPassword) continue;
    if (synced[u.username] === (await fingerprint(u.backupPassword))) continue;
    const queued = queue[u.username];
    if (queued && !queued.d && queued.b === u.backupPassword) continue;
    queue[u.username] = { u: u.username, b: u.backupPassword, n: u.name || u.username, r: u.role || '', d: false };
    added = true;
  }
  if (added) writeMap(BP_KEYS.queue, queue);
  await zavBpFlush();
}

/** After a backup password was issued: the user record holds what is sent. */
export async function onBackupPasswordSet(username) {
  const user = ((await getAllUsers()) || []).find((u) => u?.username === username);
  if (user?.backupPassword) await zavBpPush(user.username, user.backupPassword, user.name, user.role);
}

const started = { on: false };

/** The periodic re-queue, once per page life. */
export function startBackupCopy() {
  if (started.on) return;
  started.on = true;
  const pass = () => zavBpSyncAll().catch((err) => console.warn('Backup password copy failed:', err));
  setTimeout(pass, BP_TIMES.firstMs);
  setInterval(pass, BP_TIMES.periodMs);
  window.addEventListener('online', () => setTimeout(pass, BP_TIMES.onlineMs));
}
