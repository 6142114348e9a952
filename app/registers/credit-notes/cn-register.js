// The credit notes register: the filters, one page of the table, reprint.

import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { esc, fmtDateTime } from '../../lib/text.js';
import { round2, safeFloat, formatCustomerId } from '../../lib/numbers.js';
import { withCustomerName, customerCsvName } from '../../store/customer-names.js';
import { localDayKey } from '../../lib/ranges.js';
import { csvFileName } from '../../lib/csv.js';
import { zavSaveCsv } from '../../safety/index.js';
import { creditNoteNumber, invoiceNumber } from '../../lib/records.js';
import { byId, say } from '../../shell/dom.js';
import { renderCountingPager, renderPaginationControls } from '../../shell/pager.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { zavLoadAlive, zavLoadGeneration } from '../../shell/load-cancel.js';
import { printCreditNote, shareCreditNoteWhatsApp } from '../../printing/index.js';
import { refreshAllData } from '../../backoffice/settings/index.js';
import { zavGetCreditNotePage } from './cn-reads.js';

export const CN_FILTER_IDS = Object.freeze({
  search: 'cn-search-input',
  date: 'cn-filter-date',
  type: 'cn-filter-type',
  table: 'table-credit-notes',
  pager: 'credit-notes-pagination-controls',
});
const COLS = 8;

let page = 1;
let lastKey = null;
let loadSeq = 0;

const value = (id) => byId(id)?.value ?? '';
const money = (v) => `${state.currencySymbol} ${round2(safeFloat(v)).toFixed(2)}`.trim();

/** The settlement column: the stored split's parts, else the settlement's name. */
function settlementCell(cn) {
  const split = cn?.settlementSplit;
  if (split && typeof split === 'object') {
    const sym = state.currencySymbol;
    const parts = [
      ['💵', split.cash],
      ['📱', split.digital],
      ['💳', split.credit],
    ]
      .filter(([, v]) => safeFloat(v) > 0)
      .map(([icon, v]) => `${icon} ${sym}${Math.round(safeFloat(v))}`);
    return parts.length ? parts.join(' + ') : 'Record Only';
  }
  return { Credit: 'Credit Reduce', Cash: 'Cash Refund', Digital: 'Digital Refund' }[cn?.settlement] || 'Record Only';
}

function rowHtml(cn) {
  const fromInv = cn.type === 'FROM_INVOICE';
  const badge = fromInv
    ? '<span class="cn-badge">From Invoice</span>'
    : '<span class="cn-badge cn-badge-ind">Independent</span>';
  const hasCust = cn.customerId !== null && cn.customerId !== undefined && cn.customerId !== '';
  const orig = fromInv
    ? `<i class="fa-solid fa-link" aria-hidden="true"></i> ${esc(cn.originalInvoiceNumber || '')}`
    : 'Independent';
  const by = cn.createdBy || cn.user || 'Unknown';
  return `<tr data-cn-id="${esc(cn.id)}">
    <td><span class="cn-number">${esc(creditNoteNumber(cn.id))}</span>${badge}</td>
    <td>${esc(fmtDateTime(cn.date))}</td>
    <td>${hasCust ? esc(withCustomerName(formatCustomerId(cn.customerId), cn.customerId)) : 'Walk-in'}</td>
    <td>${orig}</td>
    <td class="cn-value">-${esc(money(cn.totalPayable))}</td>
    <td>${esc(settlementCell(cn))}</td>
    <td>${esc(by)}</td>
    <td><button type="button" class="btn btn-sm cn-reprint" data-cn-print="${esc(cn.id)}" title="Reprint">
      <i class="fa-solid fa-print" aria-hidden="true"></i></button>
      <button type="button" class="btn btn-sm cn-share" data-cn-share="${esc(cn.id)}" title="Share WhatsApp">
      <i class="fa-brands fa-whatsapp" aria-hidden="true"></i> Share WhatsApp</button></td></tr>`;
}

function bindRows(body) {
  if (body.zavBound) return;
  body.zavBound = true;
  body.addEventListener('click', (e) => {
    const btn = e.target.closest('[data-cn-print]');
    if (btn) reprintCreditNote(Number(btn.dataset.cnPrint));
    const share = e.target.closest('[data-cn-share]');
    if (share) shareCreditNoteWhatsApp(Number(share.dataset.cnShare));
  });
}

/** Redraws the register page with the current filters. */
export async function renderCreditNotes() {
  const seq = ++loadSeq;
  const gen = zavLoadGeneration();
  zavSearchStart('Searching credit notes...');
  try {
    await refreshAllData();
    const filter = {
      text: value(CN_FILTER_IDS.search),
      date: value(CN_FILTER_IDS.date),
      type: value(CN_FILTER_IDS.type) || 'ALL',
    };
    const key = JSON.stringify(filter);
    if (key !== lastKey) page = 1;
    lastKey = key;
    const res = await zavGetCreditNotePage(filter.text, filter.date, filter.type, page);
    if (seq !== loadSeq || !zavLoadAlive(gen)) return;
    page = res.page;
    const body = byId(CN_FILTER_IDS.table)?.querySelector('tbody');
    if (!body) return;
    bindRows(body);
    body.innerHTML = res.rows.length
      ? res.rows.map(rowHtml).join('')
      : `<tr><td colspan="${COLS}" class="bo-empty">No credit notes found</td></tr>`;
    if (res.counting)
      renderCountingPager(
        CN_FILTER_IDS.pager,
        res.page,
        res.counting.then((final) => (zavLoadAlive(gen) ? final : null)),
        goToCreditNotesPage,
      );
    else renderPaginationControls(CN_FILTER_IDS.pager, res.page, res.totalPages, res.total, goToCreditNotesPage);
  } catch (err) {
    console.error('Credit notes could not be read:', err);
    say(`Credit notes could not be read.\n${err && err.message ? err.message : err}`);
  } finally {
    zavSearchDone();
  }
}

export function goToCreditNotesPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderCreditNotes();
}

export function resetCreditNoteFilters() {
  const s = byId(CN_FILTER_IDS.search);
  if (s) s.value = '';
  const d = byId(CN_FILTER_IDS.date);
  if (d) d.value = '';
  const t = byId(CN_FILTER_IDS.type);
  if (t) t.value = 'ALL';
  return renderCreditNotes();
}

/** Prints the stored credit note `id` again. */
export async function reprintCreditNote(id) {
  const cn = await dbTx('credit_notes', 'readonly', (s) => s.get(Number(id)));
  if (!cn) {
    say('Credit Note not found.');
    return;
  }
  await printCreditNote(cn, cn.id);
}

/** The CSV columns of a credit note, for the register and the credit notes report. */
export const CN_CSV_HEADER = Object.freeze([
  'Credit Note',
  'Date',
  'Customer ID',
  'Customer',
  'Value',
  'Type',
  'Original Invoice',
  'Settlement',
  'By',
]);

/** One credit note as a CSV row: its value negative, as it takes money back. */
export function creditNoteCsvRow(cn) {
  return [
    creditNoteNumber(cn.id),
    localDayKey(cn.date),
    cn.customerId ?? '',
    customerCsvName(cn.customerId),
    -round2(safeFloat(cn.totalPayable)),
    cn.type || '',
    cn.originalInvoiceId ? invoiceNumber(cn.originalInvoiceId) : '',
    settlementCell(cn),
    cn.createdBy || cn.user || '',
  ];
}

/** Exports every credit note the register's filters list (all pages) as CSV. */
export async function exportCreditNotesCsv() {
  const filter = {
    text: value(CN_FILTER_IDS.search),
    date: value(CN_FILTER_IDS.date),
    type: value(CN_FILTER_IDS.type) || 'ALL',
  };
  zavSearchStart('Preparing CSV...');
  try {
    await zavSaveCsv(csvFileName('Credit_Notes', filter.date, filter.date), CN_CSV_HEADER, async () => {
      const notes = [];
      for (let n = 1; ; n += 1) {
        const res = await zavGetCreditNotePage(filter.text, filter.date, filter.type, n);
        notes.push(...res.rows);
        // Not counted yet: go on until a page comes back empty.
        const pages = res.total === null ? ((await res.counting)?.totalPages ?? n + 1) : res.totalPages;
        if (res.page >= pages || !res.rows.length) return notes.map(creditNoteCsvRow);
      }
    });
  } finally {
    zavSearchDone(true);
  }
}
