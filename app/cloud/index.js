// The names this folder puts on window: the cloud store's requests, the
// catalogue publishing and the tenant id box. Publishing starts after sign-in.
import { expose } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { getTenantId, soHeaders, soFetch, zavSupaRPC, isTenantBound } from './cloud-request.js';
import { autoSyncAll, manualSyncNow } from './publish.js';
import { startAutoSyncEngine, zavSoNotifyChange, zavSoRunChangeSync } from './engine.js';
import { updateAutoSyncUI } from './sync-status.js';
import {
  bindCloudSettings,
  copyTenantId,
  loadCloudSettings,
  loadTenantIdInSettings,
  shareTenantId,
  showCloudSettings,
} from './cloud-settings.js';

expose({
  getTenantId,
  soHeaders,
  soFetch,
  zavSupaRPC,
  isTenantBound,
  autoSyncAll,
  manualSyncNow,
  startAutoSyncEngine,
  zavSoNotifyChange,
  zavSoRunChangeSync,
  updateAutoSyncUI,
  loadTenantIdInSettings,
  copyTenantId,
  shareTenantId,
});

async function afterSignIn() {
  await loadCloudSettings();
  startAutoSyncEngine();
  await showCloudSettings();
}

if (typeof document !== 'undefined') {
  bindCloudSettings(manualSyncNow);
  on(EVENTS.signedIn, afterSignIn);
  on(EVENTS.storeWritten, (names) => zavSoNotifyChange(names));
}
