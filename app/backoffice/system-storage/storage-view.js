// Entering the System Storage screen: the tab open last, and every card's
// display brought up to date.
import { updateStorageStatusUI } from '../../shell/storage-status.js';
import { zavRcUpdateUI, zavBkRefreshChip } from '../../safety/index.js';
import { showArchiveCard } from '../../archive/index.js';
import { getSettingsRecord, updateBackupInfoDisplay } from '../settings/index.js';
import { storedTab, zavStorageOpen } from './tabs.js';
import { drawHealth } from './health.js';

const report = (what) => (err) => console.error(`${what} not shown:`, err);

/** Runs when the view opens. */
export async function loadSystemStorage() {
  zavStorageOpen(storedTab());
  updateStorageStatusUI();
  zavRcUpdateUI();
  drawHealth();
  await Promise.all([
    zavBkRefreshChip().catch(report('Backup status')),
    getSettingsRecord()
      .then((rec) => updateBackupInfoDisplay(rec?.lastBackupExport || null))
      .catch(report('Last backup')),
    showArchiveCard().catch(report('Archive card')),
  ]);
}
