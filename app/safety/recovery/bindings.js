// The card's buttons and the header chip, bound by delegation.
import { zavRequireAdmin } from '../../auth/session.js';
import { zavRcChipClick } from './status-ui.js';
import { zavRcConnect, zavRcSaveNow, zavRcToggleEnabled } from './actions.js';
import { zavRcVerify } from './verify.js';
import { zavRcRestoreFromFile, zavRcRestoreFromFolder } from './folder-restore.js';

const report = (what) => (err) => console.error(`${what} failed:`, err);

function pickFile() {
  if (zavRequireAdmin()) globalThis.document.getElementById('zav-rc-restore-file')?.click();
}

const CLICKS = {
  'zav-rc-chip': zavRcChipClick,
  'zav-rc-toggle-btn': zavRcToggleEnabled,
  'zav-rc-connect-btn': zavRcConnect,
  'zav-rc-save-now-btn': zavRcSaveNow,
  'zav-rc-verify-btn': zavRcVerify,
  'zav-rc-restore-folder-btn': zavRcRestoreFromFolder,
  'zav-rc-restore-btn': pickFile,
};

/** Delegated handlers: each returns true when it took the event. */
export const rcBindings = {
  click(event) {
    const target = event.target.closest?.('[id]');
    const run = target && Object.hasOwn(CLICKS, target.id) ? CLICKS[target.id] : null;
    if (!run) return false;
    Promise.resolve(run()).catch(report(target.id));
    return true;
  },
  change(event) {
    if (event.target.id !== 'zav-rc-restore-file') return false;
    Promise.resolve(zavRcRestoreFromFile(event.target)).catch(report('Restore from file'));
    return true;
  },
};
