// The daily backup files' names and which of them a folder keeps: the
// newest days in full, then the last file of each older month.

import { localDayKey } from './ranges.js';

/** Exactly the names the daily backup writes; nothing else in the folder is ours. */
export const DAILY_BACKUP_NAME = /^ZAV_AUTO_BACKUP_(\d{4})-(\d{2})-\d{2}\.json$/;

/** Daily files kept in full. */
export const KEEP_DAILY = 14;

/** "ZAV_AUTO_BACKUP_YYYY-MM-DD.json" for the local day of `now`. */
export const dailyBackupName = (now = new Date()) => 'ZAV_AUTO_BACKUP_' + localDayKey(now) + '.json';

/**
 * The backup files among `names` to delete: all but the newest `keepDaily`
 * by name (the name sorts by date) are old, and of the old ones only the
 * last of each year-and-month stays. Names of any other shape are never
 * returned.
 */
export function zavBkThin(names, keepDaily = KEEP_DAILY) {
  const files = [...new Set(names.filter((n) => DAILY_BACKUP_NAME.test(n)))].sort();
  const old = files.slice(0, Math.max(0, files.length - Math.max(0, keepDaily)));
  const lastOfMonth = new Map();
  for (const name of old) lastOfMonth.set(name.slice(16, 23), name);
  const kept = new Set(lastOfMonth.values());
  return old.filter((n) => !kept.has(n));
}
