// The header chip and the card's buttons, bound by delegation.
import { zavBkAuto, zavBkChipClick, zavBkChooseFolder, zavBkSupported } from './auto.js';
import { zavBkFolder } from './folders.js';
import { exportDatabase } from '../export-data.js';

// Backup Now: a first click without a folder asks for one.
async function backupNow() {
  if (!zavBkSupported()) return exportDatabase();
  return (await zavBkFolder().catch(() => null)) ? zavBkAuto(true) : zavBkChooseFolder();
}

const CLICKS = {
  'zav-bk-chip': zavBkChipClick,
  'zav-bk-choose-btn': zavBkChooseFolder,
  'zav-bk-now-btn': backupNow,
};

/** Delegated handler: true when it took the event. */
export function bkClick(event) {
  const target = event.target.closest?.('[id]');
  const run = target && Object.hasOwn(CLICKS, target.id) ? CLICKS[target.id] : null;
  if (!run) return false;
  Promise.resolve(run()).catch((err) => console.error(`${target.id} failed:`, err));
  return true;
}
