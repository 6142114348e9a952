// The names this folder puts on window: the operations markup handlers,
// host callbacks and support at the console call by name.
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
import { state } from '../store/state.js';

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
  zavRestorePickFile,
  zavRsPickStores,
});

// A first account made to restore into opens the restore at once.
on(EVENTS.restoreRequested, () => offerFirstRunRestore());

// What other features use: the busy flag, the export slot and the writers.
export {
  safetyFlags,
  withExportSlot,
  zavExportRunning,
  zavRcStreamSnapshot,
  zavRcExportOnce,
  zavRcWriteStreamed,
  zavRsScan,
  recordBackupTimestamp,
  exportDatabase,
};
