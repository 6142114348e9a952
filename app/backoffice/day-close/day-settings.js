// The day close's settings, kept in the settings record: whether the till
// has no cash drawer (then nobody is asked for an opening float), the notes
// and coins a count offers, and whether each cash movement prints a slip.

import { zavRequireAdmin } from '../../auth/session.js';
import { parseDenominations } from '../../lib/day-drawer.js';
import { getSettingsRecord, updateSettingsRecord } from '../settings/index.js';

/**
 * @typedef {object} DaySettings
 * @property {boolean} noCashDrawer @property {number[]} denominations largest first @property {boolean} printSlips
 */

/** The settings as stored, with their defaults. @returns {Promise<DaySettings>} */
export async function zavDaySettings() {
  const stored = (await getSettingsRecord())?.dayClose || {};
  return {
    noCashDrawer: stored.noCashDrawer === true,
    denominations: parseDenominations(stored.denominations),
    printSlips: stored.printSlips === true,
  };
}

/** Saves the settings; administrators only. `denominations` may be the typed list text. */
export async function zavSaveDaySettings({ noCashDrawer, denominations, printSlips }) {
  if (!zavRequireAdmin()) return null;
  const list = parseDenominations(Array.isArray(denominations) ? denominations.join(',') : denominations);
  const next = { noCashDrawer: Boolean(noCashDrawer), denominations: list.join(', '), printSlips: Boolean(printSlips) };
  await updateSettingsRecord((rec) => {
    rec.dayClose = next;
  }, 'day close settings');
  return { ...next, denominations: list };
}
