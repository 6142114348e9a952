// The Auto-Archive card: the age limits, Archive Now and Slim Now, and the
// lines that say what the archive holds. Both buttons are for administrators
// and offer a backup before anything is deleted.

import { state } from '../store/state.js';
import { dbTx, isFallbackMode } from '../store/db.js';
import { esc, fmtDateTime, moneyHtml } from '../lib/text.js';
import { safeFloat } from '../lib/numbers.js';
import { zavGetArchiveMonths } from '../lib/records.js';
import { localDayKey } from '../lib/ranges.js';
import {
  zavArchiveCutoff,
  zavGetSlimMonths,
  zavPeriodLabel,
  zavSumStart,
  isYearlySummary,
  ZAV_SLIM_COOL_DAYS,
} from '../lib/archive-months.js';
import { byId, say } from '../shell/dom.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { openModal, closeModalNow } from '../shell/modal.js';
import { zavRequireAdmin } from '../auth/session.js';
import { exportDatabase, zavBkAuto, zavBkReady } from '../safety/index.js';
import { refreshAllData, updateSettingsRecord, getSettingsRecord } from '../backoffice/settings/index.js';
import { runAutoArchive, countArchivable, loadSummaries } from './archive-run.js';
import { zavSlimSettledCredit, SLIM_KEYS } from './slim-run.js';

export const CARD_IDS = Object.freeze({
  months: 'archive-months-setting',
  hint: 'archive-cutoff-hint',
  stats: 'archive-stats',
  slimMonths: 'slim-months-setting',
  slimStatus: 'slim-status',
});

const monthsField = (id) => Number.parseInt(byId(id)?.value, 10);
const newestFirst = (a, b) => zavSumStart(b).localeCompare(zavSumStart(a));

/** The settings record, or an empty one. */
const settingsNow = async () => (await getSettingsRecord()) || {};

/**
 * Asks the three-way backup question: resolves "backup", "skip" or null.
 * A newer question cancels one still open.
 */
let asking = null;
export function askBackupFirst(title, bodyHtml, verb) {
  asking?.(null);
  openModal(
    `<h3>${esc(title)}</h3>${bodyHtml}` +
      '<div class="arc-choice">' +
      `<button type="button" class="arc-primary" data-arc-choice="backup">Save backup first, then ${verb}</button>` +
      `<button type="button" class="arc-danger" data-arc-choice="skip">Skip backup and ${verb} now</button>` +
      '<button type="button" data-arc-choice="cancel">Cancel</button></div>',
  );
  return new Promise((resolve) => {
    asking = (answer) => {
      asking = null;
      closeModalNow();
      resolve(answer);
    };
  });
}

/** A click on one of the question's buttons; true when it was one. */
export function onChoiceClick(event) {
  const btn = event.target.closest?.('[data-arc-choice]');
  if (!btn || !asking) return false;
  const answer = btn.dataset.arcChoice;
  asking(answer === 'cancel' ? null : answer);
  return true;
}

// Export Data (or, for slimming, the folder backup where it can run) and
// whether the backup completed.
async function backupCompleted(folderFirst = false) {
  if (folderFirst && (await zavBkReady())) return zavBkAuto(true);
  const before = (await settingsNow()).lastBackupExport || '';
  await exportDatabase();
  const after = (await settingsNow()).lastBackupExport || '';
  return Boolean(after) && after !== before;
}

/** The Archive Now button. */
export async function zavArchiveNow() {
  if (!zavRequireAdmin()) return null;
  try {
    const months = zavGetArchiveMonths(await settingsNow());
    const cutoff = zavArchiveCutoff(months);
    showLoader('Scanning invoices and stock logs...');
    let counts;
    try {
      counts = await countArchivable(cutoff);
    } finally {
      hideLoader();
    }
    if (counts.invoices === 0 && counts.logs === 0) {
      say(`Nothing to archive. No fully paid invoices or stock logs are older than ${months} month(s).`);
      return null;
    }
    const body =
      `<p class="arc-warn"><strong>⚠️ ARCHIVE OLD RECORDS</strong><br>Invoices: ${counts.invoices}<br>` +
      `Stock log entries: ${counts.logs}<br>Older than: ${months} months</p>` +
      '<p>Archived invoices can no longer be opened or reprinted, and old stock rows leave the Inventory ledger ' +
      '(the first entry of each product is kept). Reports stay accurate.</p><p>Tip: export a backup first.</p>';
    const answer = await askBackupFirst('Archive Old Records', body, 'archive');
    if (!answer) return null;
    if (answer === 'backup' && !(await backupCompleted())) {
      say('Backup was not completed, so archiving was cancelled. Nothing was changed.');
      return null;
    }
    showLoader('Archiving...');
    let result;
    try {
      result = await runAutoArchive();
      await refreshAllData(true);
    } finally {
      hideLoader();
    }
    const n = result.logs;
    say(
      `Archive complete: ${result.archived} invoice(s) and ${n} stock log entr${n === 1 ? 'y' : 'ies'} ` +
        'compressed into monthly summaries.',
    );
    await updateArchiveStats();
    return result;
  } catch (err) {
    say('Archive failed: ' + (err?.message || err));
    return null;
  }
}

/** The hint under the age limit. */
export function zavArchiveHint() {
  const hint = byId(CARD_IDS.hint);
  if (!hint) return;
  const months = monthsField(CARD_IDS.months);
  const valid = Number.isInteger(months) && months >= 3 && months <= 12;
  hint.classList.toggle('arc-danger-text', !valid);
  hint.textContent = valid
    ? `Invoices and stock logs dated before ${localDayKey(zavArchiveCutoff(months))} will be archived.`
    : 'Enter a value between 3 and 12 months.';
}

/** The Save button of the age limit. */
export async function saveArchiveSettings() {
  if (!zavRequireAdmin()) return false;
  const months = monthsField(CARD_IDS.months);
  if (!(Number.isInteger(months) && months >= 3 && months <= 12)) {
    say('Please enter a value between 3 and 12 months.');
    return false;
  }
  await updateSettingsRecord((rec) => {
    rec.archiveMonths = months;
  }, 'archive age');
  state.archiveSettings = { ...state.archiveSettings, months };
  say(
    `✅ Archive settings saved. Records older than ${months} month(s) will be archived at the next startup, or use Archive Now.`,
  );
  return true;
}

function storageLine(estimate) {
  if (!estimate?.usage || !estimate?.quota) return '';
  const used = estimate.usage / 1048576;
  const quota = estimate.quota / 1048576;
  return `Storage used: ${used.toFixed(1)} MB of ${quota.toFixed(0)} MB (${((used / quota) * 100).toFixed(1)}%)`;
}

const COUNTED = [
  ['sales', 'Invoices'],
  ['inventory_logs', 'Stock logs'],
  ['credit_notes', 'Credit notes'],
  ['trash', 'Trash items'],
  ['drafts', 'Drafts'],
  ['customers', 'Customers'],
  ['products', 'Products'],
];

const row = (label, value) => `<div class="arc-line"><span>${esc(label)}</span><strong>${esc(value)}</strong></div>`;

/** The archive's figures in the card. */
export async function updateArchiveStats() {
  const box = byId(CARD_IDS.stats);
  if (!box) return;
  const [summaries, rec] = await Promise.all([loadSummaries().catch(() => []), settingsNow()]);
  const monthly = summaries.filter((s) => !isYearlySummary(s)).sort(newestFirst);
  const yearly = summaries.length - monthly.length;
  const invoices = summaries.reduce((t, s) => t + Math.trunc(safeFloat(s.invoiceCount)), 0);
  const logs = summaries.reduce((t, s) => t + Math.trunc(safeFloat(s.logCount)), 0);
  const purchases = summaries.reduce((t, s) => t + safeFloat(s.purchases), 0);
  const saved = Math.max(0, (invoices * 2 - summaries.length * 0.2) / 1024);
  const sorted = [...summaries].sort(newestFirst);
  const range = sorted.length ? `${zavPeriodLabel(sorted.at(-1))} → ${zavPeriodLabel(sorted[0])}` : '—';
  const lastRun = rec.archiveLastRun
    ? `${fmtDateTime(rec.archiveLastRun)} (${Math.trunc(safeFloat(rec.archiveLastCount))} invoices)`
    : 'Never';
  const counts = await Promise.all(COUNTED.map(([store]) => dbTx(store, 'readonly', (s) => s.count()).catch(() => 0)));
  const estimate = await Promise.resolve(globalThis.navigator?.storage?.estimate?.()).catch(() => null);
  const sym = state.currencySymbol;
  const table = (head, rows) =>
    rows.length
      ? `<table class="arc-table"><thead><tr>${head.map((h) => `<th>${esc(h)}</th>`).join('')}</tr></thead>` +
        `<tbody>${rows.join('')}</tbody></table>`
      : '';
  box.innerHTML =
    row('Monthly summaries', `${monthly.length}${yearly ? ` (+${yearly} legacy yearly)` : ''}`) +
    row('Archived invoices', String(invoices)) +
    row('Space saved', `~${saved.toFixed(2)} MB`) +
    row('Archived range', range) +
    row('Last run', lastRun) +
    table(
      ['Period', 'Invoices', 'Sales'],
      sorted.map(
        (s) =>
          `<tr><td>${esc(zavPeriodLabel(s))}</td><td>${Math.trunc(safeFloat(s.invoiceCount))}</td>` +
          `<td>${moneyHtml(s.totalSales, sym)}</td></tr>`,
      ),
    ) +
    (storageLine(estimate) ? `<p class="arc-storage">${esc(storageLine(estimate))}</p>` : '') +
    row('Archived stock log entries', String(logs)) +
    `<div class="arc-line"><span>Archived purchases</span><strong>${moneyHtml(purchases, sym)}</strong></div>` +
    row('Last stock-log run', String(Math.trunc(safeFloat(rec.archiveLastLogCount)))) +
    COUNTED.map(([, label], i) => row(label, String(counts[i]))).join('') +
    table(
      ['Period', 'Log entries', 'Purchases'],
      monthly
        .filter((s) => safeFloat(s.logCount) > 0)
        .map(
          (s) =>
            `<tr><td>${esc(zavPeriodLabel(s))}</td><td>${Math.trunc(safeFloat(s.logCount))}</td>` +
            `<td>${moneyHtml(s.purchases, sym)}</td></tr>`,
        ),
    );
}

/** The slimming status line. */
export function zavSlimUpdateStatus() {
  const line = byId(CARD_IDS.slimStatus);
  if (!line) return;
  const iso = globalThis.localStorage?.getItem(SLIM_KEYS.lastIso);
  const count = globalThis.localStorage?.getItem(SLIM_KEYS.lastCount) || '0';
  line.textContent = iso ? `Last run: ${fmtDateTime(iso)} - ${count} invoice(s) slimmed.` : 'Not run yet.';
}

/** The Save button of the slimming age. */
export async function zavSaveSlimSettings() {
  if (!zavRequireAdmin()) return false;
  const months = monthsField(CARD_IDS.slimMonths);
  if (!(Number.isInteger(months) && months >= 6 && months <= 36)) {
    say('Please enter a value between 6 and 36 months.');
    return false;
  }
  await updateSettingsRecord((rec) => {
    rec.slimMonths = months;
  }, 'slimming age');
  say(`✅ Saved. Settled credit invoices older than ${months} month(s) can now be slimmed.`);
  return true;
}

/** The Slim Now button. */
export async function zavSlimNow() {
  if (!zavRequireAdmin()) return null;
  if (isFallbackMode()) {
    say('Slimming needs the normal database (IndexedDB).');
    return null;
  }
  try {
    const months = zavGetSlimMonths(await settingsNow());
    const body =
      `<p>For customers whose balance has been zero for ${ZAV_SLIM_COOL_DAYS}+ days, the item lines of their credit ` +
      `invoices older than <strong>${months}</strong> month(s) will be removed permanently. Totals, payments, credit ` +
      'notes and balances stay unchanged.</p><p class="arc-danger-text">Only a backup can bring the removed item lines back.</p>';
    const answer = await askBackupFirst('Slim Settled Credit Invoices', body, 'slim');
    if (!answer) return null;
    if (answer === 'backup' && !(await backupCompleted(true))) {
      say('Backup was not completed, so slimming was cancelled. Nothing was changed.');
      return null;
    }
    showLoader('Slimming settled credit invoices...');
    let result;
    try {
      result = await zavSlimSettledCredit();
      await refreshAllData(true);
    } finally {
      hideLoader();
    }
    zavSlimUpdateStatus();
    if (!result.ok) {
      say('Slimming did not finish. Nothing was damaged. Please try again.');
      return result;
    }
    say(
      `✅ Done.\nInvoices slimmed: ${result.invoices} (customers: ${result.customers})\n` +
        `Customers newly watched (eligible after ${ZAV_SLIM_COOL_DAYS} days at zero): ${result.watching}\n` +
        `Customers still waiting: ${result.waiting}`,
    );
    return result;
  } catch (err) {
    say('Slimming failed: ' + (err?.message || err));
    return null;
  }
}

/** Fills the card's fields from the settings and draws its lines. */
export async function showArchiveCard() {
  if (!byId(CARD_IDS.months)) return;
  const rec = await settingsNow();
  byId(CARD_IDS.months).value = String(zavGetArchiveMonths(rec));
  const slim = byId(CARD_IDS.slimMonths);
  if (slim) slim.value = String(zavGetSlimMonths(rec));
  zavArchiveHint();
  zavSlimUpdateStatus();
  await updateArchiveStats();
}
