// The cloud settings card (an administrator's) and the tenant id box. Saving
// the store address also lets the page reach it: the host keeps its origin
// for the page's connection policy, which counts from the next page load.
import { state } from '../store/state.js';
import { isAdminUser } from '../store/current-user.js';
import { zavToast, zavAlert } from '../shell/toast.js';
import { playSound } from '../shell/sound.js';
import { getSettingsRecord, updateSettingsRecord } from '../backoffice/settings/index.js';
import { openWhatsAppLink } from '../printing/index.js';
import {
  TENANT_KEY,
  cloudBaseOrigin,
  cloudConfigured,
  forgetTenantBinding,
  getTenantId,
  isTenantBound,
  setCloudConfig,
} from './cloud-request.js';
import { forgetPublished } from './publish.js';

const IDS = Object.freeze({
  base: 'setting-cloud-base-url',
  key: 'setting-cloud-api-key',
  tenant: 'setting-cloud-tenant',
  save: 'settings-cloud-save',
  state: 'settings-cloud-state',
  box: 'settings-tenant-id',
  copy: 'settings-tenant-copy',
  share: 'settings-tenant-share',
  feedback: 'tenant-copy-feedback',
});
const NO_TENANT = 'No Tenant ID found. An administrator enters it under Cloud Store in Settings.';
const byId = (id) => document.getElementById(id);

/** Reads the saved settings into the request layer. */
export async function loadCloudSettings() {
  const rec = await getSettingsRecord();
  setCloudConfig({ base: rec?.cloudBaseUrl, key: rec?.cloudApiKey });
  return rec;
}

async function showCloudState() {
  const el = byId(IDS.state);
  if (!el) return;
  if (!cloudConfigured()) {
    el.textContent = 'Cloud features are off: enter the cloud store address and its API key.';
    return;
  }
  if (getTenantId() === 'UNKNOWN') {
    el.textContent = 'Cloud store set. Enter the Tenant ID to connect Self Orders.';
    return;
  }
  el.textContent = 'Checking the connection...';
  el.textContent = (await isTenantBound(true))
    ? 'Connected: the Self Orders app is set up for this business.'
    : 'Not connected yet: the Self Orders app has not been set up for this Tenant ID.';
}

/** The tenant id box: the id, or a warning when none is stored. */
export function loadTenantIdInSettings() {
  const box = byId(IDS.box);
  if (!box) return;
  const id = getTenantId();
  box.textContent = id === 'UNKNOWN' ? '⚠️ No Tenant ID yet' : id;
  box.classList.toggle('set-tenant-missing', id === 'UNKNOWN');
}

/** Fills the card from the stored settings. */
export async function showCloudSettings() {
  const rec = await loadCloudSettings();
  if (byId(IDS.base)) byId(IDS.base).value = rec?.cloudBaseUrl || '';
  if (byId(IDS.key)) byId(IDS.key).value = rec?.cloudApiKey || '';
  const tenant = getTenantId();
  if (byId(IDS.tenant)) byId(IDS.tenant).value = tenant === 'UNKNOWN' ? '' : tenant;
  loadTenantIdInSettings();
  await showCloudState();
}

function storeTenant(id) {
  try {
    if (id) localStorage.setItem(TENANT_KEY, id);
    else localStorage.removeItem(TENANT_KEY);
  } catch (err) {
    console.error('Tenant ID not stored:', err);
  }
  forgetTenantBinding();
}

/** Saves the card; the page reloads when it must reach a new origin. */
export async function saveCloudSettings() {
  if (!isAdminUser()) return zavToast('Only an administrator can change the cloud settings.', 'error');
  const base = String(byId(IDS.base)?.value ?? '').trim();
  const key = String(byId(IDS.key)?.value ?? '').trim();
  const tenant = String(byId(IDS.tenant)?.value ?? '').trim();
  const origin = base ? cloudBaseOrigin(base) : '';
  if (origin === null) return zavToast('Enter an https address, for example https://your-store.example.com', 'error');
  const before = (await getSettingsRecord())?.cloudBaseUrl;
  const beforeOrigin = before ? cloudBaseOrigin(before) || '' : '';
  const bridge = window.ZAVStorage;
  if (origin !== beforeOrigin && typeof bridge?.setConnectOrigin === 'function') {
    if (!bridge.setConnectOrigin('cloud', origin)) {
      return zavToast('The cloud address could not be saved. Check the address and try again.', 'error');
    }
  }
  await updateSettingsRecord((rec) => {
    rec.cloudBaseUrl = base;
    rec.cloudApiKey = key;
  }, 'cloud settings');
  if (tenant !== (getTenantId() === 'UNKNOWN' ? '' : getTenantId())) forgetPublished();
  storeTenant(tenant);
  setCloudConfig({ base, key });
  loadTenantIdInSettings();
  const reload = origin !== beforeOrigin;
  zavToast(reload ? 'Cloud settings saved. The page reloads to use them.' : 'Cloud settings saved.', 'success');
  if (reload) setTimeout(() => location.reload(), 1200);
  else await showCloudState();
  return undefined;
}

function copyFallback(text) {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.append(area);
  area.select();
  let ok = false;
  try {
    ok = document.execCommand('copy');
  } catch {
    ok = false;
  }
  area.remove();
  return ok;
}

/** "Copy Tenant ID". */
export async function copyTenantId() {
  const id = getTenantId();
  if (id === 'UNKNOWN') return zavAlert(NO_TENANT);
  let ok = false;
  try {
    await navigator.clipboard.writeText(id);
    ok = true;
  } catch {
    ok = copyFallback(id);
  }
  if (!ok) return zavToast('Could not copy. Select the Tenant ID and copy it by hand.', 'error');
  const fb = byId(IDS.feedback);
  if (fb) {
    fb.hidden = false;
    setTimeout(() => {
      fb.hidden = true;
    }, 3000);
  }
  playSound('success');
  return undefined;
}

/** "Send via WhatsApp". */
export function shareTenantId() {
  const id = getTenantId();
  if (id === 'UNKNOWN') return zavAlert(NO_TENANT);
  const business = state.currentBusinessTitle || 'My Business';
  openWhatsAppLink(
    `Hello, my Tenant ID for ZAV SELF ORDERS setup is:\n\n${id}\n\nBusiness: ${business}\nPlease configure my Self Orders app. Thank you!`,
  );
  return undefined;
}

/** Wires the card's buttons; the card is part of the Settings markup. */
export function bindCloudSettings(manualSyncNow) {
  const report = (what) => (err) => {
    console.error(`${what} failed:`, err);
    zavToast(`${what} failed.`, 'error');
  };
  byId(IDS.save)?.addEventListener('click', () => saveCloudSettings().catch(report('Saving the cloud settings')));
  byId(IDS.copy)?.addEventListener('click', () => copyTenantId().catch(report('Copying the Tenant ID')));
  byId(IDS.share)?.addEventListener('click', () => shareTenantId());
  byId('so-sync-now')?.addEventListener('click', () => manualSyncNow().catch(report('Sync')));
}
