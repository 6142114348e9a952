// The names this folder puts on window: the cloud store's requests, the
// catalogue publishing, the tenant id box and the backup password copy. Both
// publishing and the copy start after sign-in.
import { expose } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { getTenantId, soHeaders, soFetch, zavSupaRPC, isTenantBound } from './cloud-request.js';
import { autoSyncAll, manualSyncNow } from './publish.js';
import { startAutoSyncEngine, zavSoNotifyChange, zavSoRunChangeSync } from './engine.js';
import { updateAutoSyncUI } from './sync-status.js';
import { zavMsgOpenManager, zavMsgCloseManager, startMessageSweep } from './msg-manager.js';
import { cardHTML, colors, contrast, mount, pick } from './msg-engine.js';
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
  zavMsgOpenManager,
  zavMsgCloseManager,
  // The display engine, one object as the customers' app has it.
  zavMsgEngine: Object.freeze({ mount, pick, colors, contrast, cardHTML }),
});

async function afterSignIn() {
  await loadCloudSettings();
  startAutoSyncEngine();
  startBackupCopy();
  startMessageSweep();
  await showCloudSettings();
}

if (typeof document !== 'undefined') {
  bindCloudSettings(manualSyncNow);
  document.getElementById('so-open-messages')?.addEventListener('click', () => {
    zavMsgOpenManager().catch((err) => console.error('Messages window failed:', err));
  });
  on(EVENTS.signedIn, afterSignIn);
  on(EVENTS.storeWritten, (names) => zavSoNotifyChange(names));
  // The notice names the user only; the record holds what is copied.
  on(EVENTS.backupPasswordSet, (username) => onBackupPasswordSet(username));
  on(EVENTS.userDeleted, (username) => zavBpRemove(username));
}

// What the self orders screen uses of the cloud store.
export { soFetch, soRequest, getTenantId, tenantFilter, cloudConfigured } from './cloud-request.js';
export { loadCloudSettings, startAutoSyncEngine, zavMsgOpenManager };
