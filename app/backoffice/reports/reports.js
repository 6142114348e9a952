// Business reports over a date range (local days, both ends included): sales,
// profit, outstanding credits, credit notes, and the Z report. Rows are kept
// in memory and shown 200 a page.

import { state, UI_PAGE_SIZE } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import {
  zavCountSalesOver,
  zavCountCreditNotesOver,
  zavLoadSalesRange,
  zavLoadCreditNotesRange,
} from '../../store/db-read.js';
import { ZAV_DASH_MAX_INVOICES, ZAV_CN_REPORT_MAX } from '../../store/slim.js';
import { formatMoney, safeFloat, formatCustomerId } from '../../lib/numbers.js';
import { esc, fmtDateTime } from '../../lib/text.js';
import { byId, say } from '../../shell/dom.js';
import { playSound } from '../../shell/sound.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { renderPaginationControls } from '../../shell/pager.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { renderZReport } from './z-report.js';
import { withCustomerName } from '../../store/customer-names.js';
import { csvFileName } from '../../lib/csv.js';
import { zavSaveCsv } from '../../safety/index.js';
import { REPORT_CSV } from './report-csv.js';

let rows = [];
let page = 1;
// The last generated table report, for its CSV export.
let generated = null;

const customerText = (id) =>
  id === null || id === undefined || id === '' ? 'Walk-in' : withCustomerName(`CUST-${id}`, id);
const newestFirst = (a, b) => String(b.date).localeCompare(String(a.date)) || safeFloat(b.id) - safeFloat(a.id);

/** The refusal of a range holding too many records. */
function reportTooWideText(kind, from, to, count) {
  const span = `The selected range (${from || 'start'} to ${to || 'today'}) contains ${count}`;
  if (kind === 'creditnotes') {
    return (
      `🚫 CREDIT NOTE REPORT DATE RANGE TOO WIDE\n\n${span} credit notes. The limit is 50,000.\n\n` +
      'Building this report for so many records can freeze or crash the system.\n\nPlease narrow the date range and try again.'
    );
  }
  return (
    `🚫 REPORT DATE RANGE TOO WIDE\n\n${span} invoices. The limit is 50,000.\n\n` +
    'Generating this report for so many records can freeze or fail.\n\nPlease narrow the date range, or archive old ' +
    'invoices first (Settings → Auto-Archive Settings → Archive Now) and try again.'
  );
}

// The range's count when it holds more than `limit`, else null; a range
// within the limit is never counted.
async function countOver(count, from, to, limit) {
  try {
    return await count(from, to, limit);
  } catch (err) {
    console.warn('Report count failed:', err);
    return null;
  }
}

/** The five cells of a sales or profit row. */
function invoiceRow(inv, kind, sym) {
  const last =
    kind === 'profit' ? `Profit: ${formatMoney(inv.profit, sym).replace(' ', '')}` : inv.paymentMethod || '-';
  return [
    `ZAV-${inv.id}`,
    fmtDateTime(inv.date),
    customerText(inv.customerId),
    formatMoney(inv.totalPayable, sym),
    last,
  ];
}

/** The five cells of a credit note row. */
function creditNoteRow(cn, sym) {
  const from =
    cn.type === 'FROM_INVOICE'
      ? `From Inv: ${cn.originalInvoiceId ? `ZAV-${cn.originalInvoiceId}` : 'N/A'}`
      : 'Independent';
  return [
    `CN-${formatCustomerId(cn.id)}`,
    fmtDateTime(cn.date),
    customerText(cn.customerId),
    '-' + formatMoney(cn.totalPayable, sym),
    `${from} | ${cn.settlement || '-'} | By: ${cn.createdBy || '-'}`,
  ];
}

// The report's records and its shown rows: {records, display} or {refused}.
async function buildRows(type, from, to) {
  const sym = state.currencySymbol;
  if (type === 'credit') {
    const customers = (await dbTx('customers', 'readonly', (s) => s.getAll())).filter((c) => safeFloat(c.balance) > 0);
    return {
      records: customers,
      display: customers.map((c) => [
        `CUST-${c.id}`,
        '-',
        `${c.name || ''} (${c.outletName || '-'})`,
        formatMoney(c.balance, sym),
        'Credit Due',
      ]),
    };
  }
  if (type === 'creditnotes') {
    const count = await countOver(zavCountCreditNotesOver, from, to, ZAV_CN_REPORT_MAX);
    if (count !== null) return { refused: reportTooWideText(type, from, to, count) };
    let notes = [];
    try {
      notes = await zavLoadCreditNotesRange(from, to);
    } catch (err) {
      console.error('Credit notes not loaded:', err);
    }
    notes.sort(newestFirst);
    return { records: notes, display: notes.map((cn) => creditNoteRow(cn, sym)) };
  }
  const invoices = (await zavLoadSalesRange(from, to)).filter((inv) => !inv.isReversed).sort(newestFirst);
  return { records: invoices, display: invoices.map((inv) => invoiceRow(inv, type, sym)) };
}

function showTable(on) {
  const table = byId('reports-table-wrap');
  const pager = byId('reports-pagination-controls');
  const z = byId('zreport-printable');
  if (table) table.hidden = !on;
  if (pager) pager.hidden = !on;
  if (z) z.hidden = on;
}

/**
 * Builds the chosen report for the chosen range. The screen is aria-busy
 * meanwhile; its data-report then names the report drawn (none when refused).
 */
export async function generateReport() {
  if (!zavRequireAdmin()) return false;
  const type = byId('report-type')?.value || 'sales';
  const view = byId('view-reports');
  view?.setAttribute('aria-busy', 'true');
  view?.removeAttribute('data-report');
  const drawn = await buildReport(type);
  if (drawn) view?.setAttribute('data-report', type);
  view?.removeAttribute('aria-busy');
  return drawn;
}

async function buildReport(type) {
  const from = byId('report-date-from')?.value || '';
  const to = byId('report-date-to')?.value || '';
  zavSearchStart('Generating report...');
  try {
    if (type === 'zreport' || type === 'sales' || type === 'profit') {
      const count = await countOver(zavCountSalesOver, from, to, ZAV_DASH_MAX_INVOICES);
      if (count !== null) {
        playSound('error');
        say(reportTooWideText(type, from, to, count));
        return false;
      }
    }
    if (type === 'zreport') {
      generated = null;
      await renderZReport(from, to, null);
      showTable(false);
      return true;
    }
    const built = await buildRows(type, from, to);
    if (built.refused) {
      playSound('error');
      say(built.refused);
      return false;
    }
    rows = built.display;
    generated = { type, from, to, records: built.records };
    showTable(true);
    goToReportsPage(1);
    return true;
  } catch (err) {
    console.error('Report not generated:', err);
    say('Report could not be generated: ' + (err?.message || err));
    return false;
  } finally {
    zavSearchDone(true);
  }
}

/** Draws the rows of the current page. */
export function renderReportRows() {
  const body = byId('reports-table')?.querySelector('tbody');
  if (!body) return;
  const pages = Math.max(1, Math.ceil(rows.length / UI_PAGE_SIZE));
  page = Math.min(Math.max(1, page), pages);
  const slice = rows.slice((page - 1) * UI_PAGE_SIZE, page * UI_PAGE_SIZE);
  body.innerHTML = slice.length
    ? slice.map((cells) => `<tr>${cells.map((c) => `<td>${esc(c)}</td>`).join('')}</tr>`).join('')
    : '<tr><td colspan="5" class="rep-empty">No records found</td></tr>';
  renderPaginationControls('reports-pagination-controls', page, pages, rows.length, goToReportsPage);
}

/** Shows page `n` of the report. */
export function goToReportsPage(n) {
  page = Number(n) || 1;
  renderReportRows();
}

/** Exports the generated report (every record, not only the page) as CSV. */
export async function exportReportCsv() {
  if (!zavRequireAdmin()) return;
  if (!generated) return say('Generate a Sales, Profit, Outstanding Credits or Credit Notes report first.');
  const spec = REPORT_CSV[generated.type];
  await zavSaveCsv(csvFileName(spec.title, generated.from, generated.to), spec.header, generated.records.map(spec.row));
}
