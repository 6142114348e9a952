// When the archive and slimming run by themselves: the archive once, 45 s
// after start-up, out of the way of a sale being saved; slimming once a day,
// after that day's folder backup.

import { state } from '../store/state.js';
import { isFallbackMode } from '../store/db.js';
import { localDayKey } from '../lib/ranges.js';
import { runAutoArchive, archiveRunning } from './archive-run.js';
import { zavSlimSettledCredit, SLIM_KEYS } from './slim-run.js';

export const ARCHIVE_START_MS = 45000;
export const ARCHIVE_RETRY_MS = 60000;
const FOLDER_BACKUP_DAY = 'zav_autobk_last_day';

const saving = () => Boolean(state.saleInProgress || state.creditNoteInProgress);

/** Schedules a background archive run after `delayMs`. */
export function zavScheduleBackgroundArchive(delayMs = ARCHIVE_START_MS) {
  setTimeout(async () => {
    if (archiveRunning()) return;
    if (saving()) {
      zavScheduleBackgroundArchive(ARCHIVE_RETRY_MS);
      return;
    }
    try {
      await runAutoArchive();
    } catch (err) {
      console.error('Background archive failed:', err);
    }
  }, delayMs);
}

/**
 * One daily check: runs slimming once today's folder backup is made, when
 * it has not run today and nothing else is busy.
 */
export async function zavScheduleSlim(now = new Date()) {
  try {
    const today = localDayKey(now);
    const storage = globalThis.localStorage;
    if (isFallbackMode() || !storage) return false;
    if (storage.getItem(FOLDER_BACKUP_DAY) !== today) return false;
    if (storage.getItem(SLIM_KEYS.lastDay) === today) return false;
    if (saving() || archiveRunning()) return false;
    const result = await zavSlimSettledCredit({ now });
    if (result.ok) storage.setItem(SLIM_KEYS.lastDay, today);
    return result.ok;
  } catch (err) {
    console.warn('Slimming check failed:', err);
    return false;
  }
}
