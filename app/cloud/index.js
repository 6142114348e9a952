// The names this folder puts on window: the cloud store's requests, the
// catalogue publishing, the tenant id box and the backup password copy. Both
// publishing and the copy start after sign-in.
import { expose } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { getTenantId, soHeaders, soFetch, zavSupaRPC, isTenantBound } from './cloud-request.js';
import { autoSyncAll, manualSyncNow } from './publish.js';
import { startAutoSyncEngine, zavSoNotifyChange, zavSoRunChangeSync } from './engine.js';
import { updateAutoSyncUI } from './sync-status.js';
import {
  onBackupPasswordSet,
  startBackupCopy,
  zavBpFlush,
  zavBpPush,
  zavBpRemove,
  zavBpSyncAll,
} from './backup-copy.js';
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
  zavBpPush,
  zavBpRemove,
  zavBpFlush,
  zavBpSyncAll,
});

async function afterSignIn() {
  await loadCloudSettings();
  startAutoSyncEngine();
  startBackupCopy();
  await showCloudSettings();
}

if (typeof document !== 'undefined') {
  bindCloudSettings(manualSyncNow);
  on(EVENTS.signedIn, afterSignIn);
  on(EVENTS.storeWritten, (names) => zavSoNotifyChange(names));
  // The notice names the user only; the record holds what is copied.
  on(EVENTS.backupPasswordSet, (username) => onBackupPasswordSet(username));
  on(EVENTS.userDeleted, (username) => zavBpRemove(username));
}
