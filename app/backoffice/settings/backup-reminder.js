// The backup reminder: how long ago the last backup file was exported, on
// the last-backup line, the dashboard status and the alert banner.

import { fmtDateTime } from '../../lib/text.js';
import { getSettingsRecord } from './settings-record.js';

const DAY_MS = 24 * 60 * 60 * 1000;
const OVERDUE_DAYS = 2;
const DANGER = 'var(--danger, #dc2626)';
const SUCCESS = 'var(--success, #16a34a)';

/** Whole days since `iso` (rounded down); null when never exported or unreadable. */
export function getBackupDaysSince(iso, now = Date.now()) {
  if (!iso) return null;
  const at = new Date(iso).getTime();
  if (Number.isNaN(at)) return null;
  return Math.max(0, Math.floor((now - at) / DAY_MS));
}

/** The last-backup line's parts: text, colour kind and whether overdue. */
export function backupInfoText(iso, now = Date.now()) {
  const days = getBackupDaysSince(iso, now);
  if (days === null) return { text: 'Last backup: Never', danger: true, overdue: false };
  const overdue = days > OVERDUE_DAYS;
  const text = `Last backup: ${fmtDateTime(iso)} (${days} day(s) ago)${overdue ? ' — BACKUP OVERDUE!' : ''}`;
  return { text, danger: overdue, overdue };
}

/** The dashboard's banner text ('' = hidden) and backup status, and whether both warn. */
export function backupAlertState(iso, now = Date.now()) {
  const days = getBackupDaysSince(iso, now);
  if (days === null) {
    return { banner: 'DATA BACKUP ALERT: Database has NEVER been exported.', status: 'Never', danger: true };
  }
  const status = `${days} day(s) ago`;
  if (days > OVERDUE_DAYS)
    return { banner: `DATA BACKUP ALERT: Last JSON backup was ${days} day(s) ago.`, status, danger: true };
  return { banner: '', status, danger: false };
}

/** Writes the last-backup line (element "last-backup-info"). */
export function updateBackupInfoDisplay(iso) {
  if (typeof document === 'undefined') return;
  const el = document.getElementById('last-backup-info');
  if (!el) return;
  const info = backupInfoText(iso);
  el.textContent = info.text;
  el.style.color = info.danger ? DANGER : SUCCESS;
}

/** The banner and the dashboard's backup status; ends by refreshing the last-backup line. */
export async function updateBackupAlertBanner() {
  // A failed read rejects: "never exported" would be a guess, not a fact.
  const rec = await getSettingsRecord();
  const iso = rec ? rec.lastBackupExport || null : null;
  const shown = backupAlertState(iso);
  const banner = document.getElementById('backup-alert-banner');
  const status = document.getElementById('dash-backup-status');
  if (banner) {
    const textEl = banner.querySelector('.backup-alert-text') || banner;
    if (shown.banner) textEl.textContent = shown.banner;
    banner.hidden = !shown.banner;
  }
  if (status) {
    status.textContent = shown.status;
    status.style.color = shown.danger ? DANGER : SUCCESS;
  }
  updateBackupInfoDisplay(iso);
}
