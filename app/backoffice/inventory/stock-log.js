// The stock log table: reads only what it shows (the newest 5000 entries,
// or one counted date range), then filters, pages and sums the restocks.

import { state, UI_PAGE_SIZE } from '../../store/state.js';
import { getRecentLogs, zavCountLogsOver, zavLoadLogsRange } from '../../store/db-read.js';
import { ZAV_LOGS_MAX_RANGE } from '../../store/slim.js';
import { esc, fmtDateTime, moneyHtml, nameText } from '../../lib/text.js';
import { formatCtnPcs, round2, roundQty, safeFloat } from '../../lib/numbers.js';
import { localDayKey } from '../../lib/ranges.js';
import { csvFileName } from '../../lib/csv.js';
import { zavSaveCsv } from '../../safety/index.js';
import { byId, say } from '../../shell/dom.js';
import { renderPaginationControls } from '../../shell/pager.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { zavLoadAlive, zavLoadGeneration } from '../../shell/load-cancel.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData, getSettingsRecord } from '../settings/index.js';
import { zavGetArchiveMonths } from '../../lib/records.js';
import { filterLogs, logTypeLabel, perCartonByName, purchaseSummary } from './log-view.js';
import { expiryHtml } from '../products/index.js';

const UNFILTERED_LOGS = 5000;
const HIDDEN_KEY = 'zav_inv_logs_hidden';
const LOCK_TITLE = 'Stock log deletion disabled to protect financial records';
const IDS = Object.freeze({
  from: 'inventory-filter-from',
  to: 'inventory-filter-to',
  supplier: 'inventory-filter-supplier',
  type: 'inventory-filter-type',
  table: 'table-inventory-logs',
  wrap: 'inventory-logs-wrap',
  pager: 'inventory-pagination-controls',
  summary: 'inventory-summary-holder',
  toggle: 'inventory-logs-toggle',
});

let page = 1;
let lastKey = null;
let loadSeq = 0;
// The entries the filters listed last (every page), for the CSV export.
let listed = { list: [], filter: {} };

const value = (id) => byId(id)?.value ?? '';
const tbody = () => byId(IDS.table)?.querySelector('tbody');
const COLS = 10;

function readStorage() {
  try {
    return globalThis.localStorage?.getItem(HIDDEN_KEY);
  } catch {
    return null;
  }
}

/** Hides or shows the table and pager ("1"/"0" remembered); no argument toggles. */
export function toggleInventoryLogsVisibility(hide) {
  const hidden = typeof hide === 'boolean' ? hide : readStorage() !== '1';
  try {
    globalThis.localStorage?.setItem(HIDDEN_KEY, hidden ? '1' : '0');
  } catch {
    /* storage full or blocked: the choice lasts this session only */
  }
  zavApplyInvLogsState();
}

/** Applies the remembered hide/show choice. */
export function zavApplyInvLogsState() {
  const hidden = readStorage() === '1';
  const wrap = byId(IDS.wrap);
  const pager = byId(IDS.pager);
  if (wrap) wrap.hidden = hidden;
  if (pager) pager.hidden = hidden;
  const button = byId(IDS.toggle);
  if (button) button.textContent = hidden ? 'Show Logs' : 'Hide Logs';
}

function fillSupplierFilter() {
  const select = byId(IDS.supplier);
  if (!select) return;
  const keep = select.value;
  const names = [...new Set((state.suppliersList || []).map((s) => String(s?.name ?? '')).filter(Boolean))];
  select.replaceChildren(new Option('All Suppliers', ''), ...names.map((n) => new Option(n, n)));
  select.value = names.includes(keep) ? keep : '';
}

function setRows(html) {
  const body = tbody();
  if (body) body.innerHTML = html;
}

function tooWide(count) {
  playSound('error');
  setRows(`<tr><td colspan="${COLS}" class="bo-empty">${esc(tooWideRowText(count))}</td></tr>`);
  byId(IDS.pager)?.replaceChildren();
  const summary = byId(IDS.summary);
  if (summary) summary.innerHTML = '';
  say(tooWideMessage(count));
}

/** The refusal of a stock log range above the limit (the supplier history shares it). */
export const tooWideRowText = (count) =>
  `⚠️ Date range too wide (${count.toLocaleString()} stock logs, limit ${ZAV_LOGS_MAX_RANGE.toLocaleString()}). Narrow the date range or archive old stock logs first.`;
export const tooWideMessage = (count) =>
  `🚫 STOCK LOG DATE RANGE TOO WIDE\n\nThe selected range contains ${count.toLocaleString()} stock log entries. The limit is ${ZAV_LOGS_MAX_RANGE.toLocaleString()}.\n\nLoading this many records can freeze or crash the system.\n\nPlease narrow the date range, or archive old stock logs first (Settings → Auto-Archive Settings → Archive Now) and try again.`;

function qtyText(log, perCarton) {
  const change = safeFloat(log.qtyChange);
  return `${change < 0 ? '-' : '+'} ${formatCtnPcs(Math.abs(change), perCarton(log.product))}`;
}

function rowHtml(log, perCarton) {
  const cn = log.type === 'CN_RETURN';
  const label = esc(logTypeLabel(log.type));
  const type = cn ? `<span class="inv-cn-badge">${label}</span>` : label;
  return `<tr${cn ? ' class="inv-cn-row"' : ''}>
    <td>${esc(fmtDateTime(log.date))}</td><td>${type}</td><td>${esc(nameText(log.product))}</td>
    <td>${esc(qtyText(log, perCarton))}</td><td>${expiryHtml(log.expiry)}</td>
    <td>${esc(log.supplier || 'N/A')}</td><td>${esc(log.branch ?? '')}</td><td>${esc(log.user ?? '')}</td>
    <td>${moneyHtml(log.cost)}</td>
    <td><i class="fa-solid fa-lock inv-lock" title="${esc(LOCK_TITLE)}" aria-label="${esc(LOCK_TITLE)}"></i></td></tr>`;
}

function summaryHtml(list, supplier, perCarton) {
  const s = purchaseSummary(list, perCarton);
  const sym = state.currencySymbol;
  const title = supplier ? `📊 Supplier Purchase Summary (${esc(supplier)})` : '📊 All Suppliers Purchase Summary';
  const lines = s.lines
    .map(
      (l) =>
        `<div class="inv-sum-line">${esc(nameText(l.name))}: ${esc(l.text)} | Cost: ${moneyHtml(l.cost, sym)}</div>`,
    )
    .join('');
  return `<h4>${title}</h4>${lines}<div class="inv-sum-total">Grand Total: ${esc(s.totalText)} | Total Cost: ${moneyHtml(s.cost, sym)}</div>`;
}

async function readLogs(filter) {
  if (!filter.from && !filter.to && !filter.supplier && !filter.type)
    return { logs: await getRecentLogs(UNFILTERED_LOGS) };
  let count = null;
  try {
    count = await zavCountLogsOver(filter.from, filter.to, ZAV_LOGS_MAX_RANGE);
  } catch (err) {
    console.warn('Stock log count failed:', err);
  }
  if (count !== null) return { tooWide: count };
  return { logs: await zavLoadLogsRange(filter.from, filter.to) };
}

/** The line above the table that says how old entries leave it. */
export function archiveNoteText(settings) {
  return `Stock log entries older than ${zavGetArchiveMonths(settings)} month(s) are archived into monthly summaries.`;
}

async function showArchiveNote() {
  const note = byId('inventory-archive-note');
  if (!note) return;
  try {
    note.textContent = archiveNoteText(await getSettingsRecord());
  } catch (err) {
    console.warn('Archive age not read:', err);
  }
}

/** Redraws the log table, its pager and the purchase summary. */
export async function loadInventoryLogs() {
  const seq = ++loadSeq;
  const gen = zavLoadGeneration();
  zavSearchStart('Filtering inventory ledger...');
  try {
    zavApplyInvLogsState();
    await refreshAllData();
    fillSupplierFilter();
    await showArchiveNote();
    const head = byId('inventory-cost-head');
    if (head) head.textContent = `Cost (${state.currencySymbol})`;
    const filter = { from: value(IDS.from), to: value(IDS.to), supplier: value(IDS.supplier), type: value(IDS.type) };
    const key = [filter.from, filter.to, filter.supplier, filter.type].join('|');
    if (key !== lastKey) page = 1;
    lastKey = key;
    const read = await readLogs(filter);
    if (seq !== loadSeq || !zavLoadAlive(gen)) return;
    if (read.tooWide !== undefined) {
      tooWide(read.tooWide);
      return;
    }
    const list = filterLogs(read.logs, filter);
    listed = { list, filter };
    const perCarton = perCartonByName(state.productsList);
    const pages = Math.max(1, Math.ceil(list.length / UI_PAGE_SIZE));
    page = Math.min(Math.max(1, page), pages);
    const rows = list.slice((page - 1) * UI_PAGE_SIZE, page * UI_PAGE_SIZE);
    setRows(
      rows.length
        ? rows.map((l) => rowHtml(l, perCarton)).join('')
        : `<tr><td colspan="${COLS}" class="bo-empty">No stock logs found</td></tr>`,
    );
    renderPaginationControls(IDS.pager, page, pages, list.length, goToInventoryPage);
    const summary = byId(IDS.summary);
    if (summary) summary.innerHTML = summaryHtml(list, filter.supplier, perCarton);
  } finally {
    zavSearchDone();
  }
}

/** Shows page `n` of the log. */
export function goToInventoryPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return loadInventoryLogs();
}

/** Clears dates, supplier and type, then redraws. */
export function resetInventoryFilters() {
  for (const id of [IDS.from, IDS.to, IDS.supplier, IDS.type]) {
    const el = byId(id);
    if (el) el.value = '';
  }
  return loadInventoryLogs();
}

/** The type select redraws on change. */
export const LOG_FILTER_IDS = IDS;

/** Exports every entry the stock log's filters list as CSV. */
export async function exportStockLogCsv() {
  const { list, filter } = listed;
  const header = [
    'Date',
    'Type',
    'Product',
    'Quantity (pieces)',
    'Expiry',
    'Supplier',
    'Branch',
    'User',
    'Cost',
    'Note',
  ];
  const rows = list.map((l) => [
    localDayKey(l.date),
    logTypeLabel(l.type),
    nameText(l.product),
    roundQty(safeFloat(l.qtyChange)),
    l.expiry || '',
    l.supplier || '',
    l.branch ?? '',
    l.user ?? '',
    round2(safeFloat(l.cost)),
    l.note || '',
  ]);
  await zavSaveCsv(csvFileName('Stock_Log', filter.from, filter.to), header, rows);
}
