// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose, exposeFields } from '../lib/expose.js';
import { zavRsScan } from '../lib/backup-scan.js';
import { zavRcReadBatch, zavRcCountAll, zavRsClear, zavRsPut, zavRsBump } from './backup-io.js';
import { zavRcStreamSnapshot } from './snapshot.js';
import {
  zavRcBridgeAvailable,
  zavRcFSAvailable,
  zavRcAnySupport,
  zavRcExportOnce,
  zavRcExportViaBridge,
  zavRcWriteStreamed,
} from './export.js';
import { exportDatabase, recordBackupTimestamp } from './export-data.js';
import { importDatabase, importDatabaseLegacy, zavRestorePickFile, offerFirstRunRestore } from './restore.js';
import { on, EVENTS } from '../lib/events.js';
import { zavRsPickStores } from './pick-stores.js';
import { safetyFlags, withExportSlot, zavExportRunning } from './busy.js';
import { zavSaveCsv } from './save-file.js';
import { state } from '../store/state.js';
import { zavRcApplyGroup, zavRcRecoverPending } from '../lib/rc-commit.js';
import { zavRcAdapter } from './recovery/adapter.js';
import { zavRcChunkMode, rcDbId } from './recovery/rc-state.js';
import { zavRcChunkSave, zavRcCheckFolder } from './recovery/chunk-save.js';
import { zavRcNotify, zavRcWrite } from './recovery/scheduler.js';
import { zavRcConnect, zavRcInit, zavRcSaveNow, zavRcToggleEnabled } from './recovery/actions.js';
import { zavRcChipClick, zavRcUpdateUI } from './recovery/status-ui.js';
import { zavRcVerify } from './recovery/verify.js';
import { zavRcRestoreFromFile, zavRcRestoreFromFolder } from './recovery/folder-restore.js';
import { rcBindings } from './recovery/bindings.js';
import { startLiveRecovery } from './recovery/start.js';
import { zavBkWriteAll, zavBkPrune } from './folder-backup/write.js';
import {
  zavBkSupported,
  zavBkToday,
  zavBkAuto,
  zavBkChooseFolder,
  zavBkChipClick,
  zavBkStart,
  zavBkRefreshChip,
  zavBkReady,
} from './folder-backup/auto.js';
import { zavBkSetUI } from './folder-backup/chip.js';
import { bkClick } from './folder-backup/bindings.js';
import { zavCleanUpOldData } from './cleanup/clean-up.js';
import { ZAV_CLEAN_HIST, ZAV_CLEAN_KEEP, zavCleanSnapshot } from './cleanup/clean-stores.js';
import { zavCleanVerifyFile, zavCleanVerifyLogin } from './cleanup/clean-verify.js';
import { zavCleanUiAuth, zavCleanUiChoose, zavCleanUiConfirm, zavCleanUiResult } from './cleanup/clean-dialogs.js';

exposeFields(safetyFlags);
expose({
  zavRsScan,
  zavRcReadBatch,
  zavRcCountAll,
  zavRsClear,
  zavRsPut,
  zavRsBump,
  zavRcStreamSnapshot,
  zavRcBridgeAvailable,
  zavRcFSAvailable: () => zavRcFSAvailable(state.storageMode),
  zavRcAnySupport: () => zavRcAnySupport(state.storageMode),
  zavRcExportOnce,
  zavRcExportViaBridge,
  zavRcWriteStreamed,
  exportDatabase,
  recordBackupTimestamp,
  importDatabase,
  importDatabaseLegacy,
  zavRsPickStores,
  zavRcNotify,
  zavRcWrite,
  zavRcChunkMode,
  zavRcChunkSave,
  zavRcRecoverPending,
  zavRcCheckFolder,
  zavRcApplyGroup,
  zavRcAdapter,
  zavRcVerify,
  zavRcRestoreFromFolder,
  zavRcRestoreFromFile,
  zavRcConnect,
  zavRcSaveNow,
  zavRcToggleEnabled,
  zavRcInit,
  zavRcChipClick,
  zavRcUpdateUI,
  zavBkSupported,
  zavBkToday,
  zavBkAuto,
  zavBkWriteAll,
  zavBkPrune,
  zavBkChooseFolder,
  zavBkChipClick,
  zavBkStart,
  zavBkRefreshChip,
  zavBkSetUI,
  zavCleanUpOldData: () => zavCleanUpOldData(),
  ZAV_CLEAN_HIST,
  ZAV_CLEAN_KEEP,
  zavCleanSnapshot,
  zavCleanVerifyFile,
  zavCleanVerifyLogin,
  zavCleanUiChoose,
  zavCleanUiAuth,
  zavCleanUiConfirm,
  zavCleanUiResult,
});
startLiveRecovery();
on(EVENTS.signedIn, zavBkStart);

// A first account made to restore into opens the restore at once.
on(EVENTS.restoreRequested, () => offerFirstRunRestore());

// What other features use: the busy flag, the export slot and the writers;
// the settings screen's backup and restore buttons.
export {
  zavSaveCsv,
  exportDatabase,
  importDatabase,
  zavRestorePickFile,
  safetyFlags,
  withExportSlot,
  zavExportRunning,
  zavRcStreamSnapshot,
  zavRcExportOnce,
  zavRcWriteStreamed,
  zavRsScan,
  recordBackupTimestamp,
  rcBindings,
  zavRcUpdateUI,
  bkClick,
  zavCleanUpOldData,
  zavBkRefreshChip,
  zavBkReady,
  zavBkAuto,
  zavBkSupported,
  zavBkToday,
};
// The till's identity is this database's, the one live recovery keeps.
export { rcDbId };
