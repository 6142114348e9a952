// The archive and slimming jobs: what this folder provides to the shell's
// timers, and the names it puts on window.
import { expose } from '../lib/expose.js';
import { provide } from '../lib/hooks.js';
import { on, EVENTS } from '../lib/events.js';
import { byId } from '../shell/dom.js';
import {
  runAutoArchive,
  zavGetOldSalesForArchive,
  zavArchiveCommit,
  zavArchiveLogsCommit,
  archiveStockLogs,
} from './archive-run.js';
import { zavSlimSettledCredit, zavSlimMsg } from './slim-run.js';
import { zavScheduleBackgroundArchive, zavScheduleSlim } from './schedule.js';
import {
  zavArchiveNow,
  saveArchiveSettings,
  zavArchiveHint,
  updateArchiveStats,
  zavSlimNow,
  zavSaveSlimSettings,
  zavSlimUpdateStatus,
  showArchiveCard,
  onChoiceClick,
} from './archive-card.js';
import { zavArchiveCutoff, zavGetSlimMonths, zavSumStart, zavSumEnd, zavPeriodLabel } from '../lib/archive-months.js';

provide('runAutoArchive', runAutoArchive);
provide('zavScheduleBackgroundArchive', zavScheduleBackgroundArchive);
provide('zavScheduleSlim', zavScheduleSlim);

expose({
  runAutoArchive,
  zavScheduleBackgroundArchive,
  zavGetOldSalesForArchive,
  zavArchiveCommit,
  zavArchiveLogsCommit,
  archiveStockLogs,
  zavArchiveNow,
  saveArchiveSettings,
  zavArchiveHint,
  updateArchiveStats,
  zavArchiveCutoff,
  zavSumStart,
  zavSumEnd,
  zavPeriodLabel,
  zavSlimSettledCredit,
  zavSlimMsg,
  zavSlimNow,
  zavSaveSlimSettings,
  zavSlimUpdateStatus,
  zavScheduleSlim,
  zavGetSlimMonths,
});

const ACTIONS = {
  'save-archive': saveArchiveSettings,
  'archive-now': zavArchiveNow,
  'save-slim': zavSaveSlimSettings,
  'slim-now': zavSlimNow,
};

function onCardClick(event) {
  const btn = event.target.closest?.('[data-arc-act]');
  if (!btn) return;
  const act = btn.dataset.arcAct;
  Promise.resolve(ACTIONS[act]?.()).catch((err) => console.error(`Archive card ${act} failed:`, err));
}

// The card sits on the System Storage screen, whose entry fills it.
function bindCard() {
  const card = byId('settings-archive');
  if (!card || card.dataset.bound) return;
  card.dataset.bound = '1';
  card.addEventListener('click', onCardClick);
  byId('archive-months-setting')?.addEventListener('input', zavArchiveHint);
  byId('modal')?.addEventListener('click', onChoiceClick);
}

on(EVENTS.ready, bindCard);

export { showArchiveCard };
