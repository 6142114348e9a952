// Drawing the register: the pending drafts, one page of printed invoices with
// their badges and credit note status, and the pager. Each draw notes the
// load generation and draws only if no newer load began meanwhile.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { isAdminUser } from '../../store/current-user.js';
import { esc, fmtDate, moneyHtml } from '../../lib/text.js';
import { formatCustomerId, formatMoney } from '../../lib/numbers.js';
import { withCustomerName } from '../../store/customer-names.js';
import { settledOnAccount } from '../../lib/account-cover.js';
import { invoiceNumber, WALK_IN } from '../../lib/records.js';
import { byId } from '../../shell/dom.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { zavLoadAlive, zavLoadGeneration } from '../../shell/load-cancel.js';
import { renderCountingPager, renderPaginationControls } from '../../shell/pager.js';
import { refreshAllData } from '../../backoffice/settings/index.js';
import { zavGetInvoiceHistoryPage } from '../invoice-query.js';
import { creditNoteStatus, hasActiveCredit, isReversed, rowActions, taxBadge } from '../invoice-flags.js';
import { zavAccountCoverOf } from '../account-cover-read.js';

export const register = { page: 1, filterKey: null };

export const filters = () => ({
  text: String(byId('invoice-search-input')?.value || '')
    .trim()
    .toLowerCase(),
  date: String(byId('history-filter-date')?.value || ''),
  credit: byId('history-filter-credit')?.value === 'CREDIT' ? 'CREDIT' : 'ALL',
});

const byNewest = (a, b) => (String(a?.date || '') < String(b?.date || '') ? 1 : -1);

function draftRowHtml(d) {
  const customer = d.customerId !== null && d.customerId !== undefined ? `CUST-${esc(d.customerId)}` : WALK_IN;
  const lines = Array.isArray(d.items) ? d.items.length : 0;
  return (
    `<tr data-draft="${esc(d.id)}"><td>DRAFT-${esc(d.id)}</td><td>${esc(fmtDate(d.date))}</td>` +
    `<td>${customer}</td><td>${lines} Items</td><td class="inv-actions">` +
    `<button type="button" class="inv-primary" data-inv-act="load" data-id="${esc(d.id)}">Load</button> ` +
    `<button type="button" class="inv-secondary" data-inv-act="delete-draft" data-id="${esc(d.id)}" title="Delete draft" aria-label="Delete draft DRAFT-${esc(d.id)}"><i class="fa-solid fa-trash" aria-hidden="true"></i></button>` +
    `</td></tr>`
  );
}

function drawDrafts(drafts) {
  const body = byId('table-drafts')?.querySelector('tbody');
  if (!body) return;
  const rows = drafts.slice().sort(byNewest).map(draftRowHtml).join('');
  body.innerHTML = rows || '<tr><td colspan="5" class="inv-empty">No pending drafts</td></tr>';
}

// Payments on the account settle the oldest invoices first; the stored status stays as it is.
function statusText(sale, cover) {
  const status = sale.status || 'Paid';
  if (!cover || isReversed(sale) || status === 'Paid') return { text: status, paid: status === 'Paid' };
  if (settledOnAccount(cover)) return { text: 'Settled on Account', paid: true };
  const part = cover.onAccount > 0 ? ` (${formatMoney(cover.onAccount, state.currencySymbol)} paid on account)` : '';
  return { text: status + part, paid: false };
}

function statusHtml(sale, cover) {
  const { text, paid } = statusText(sale, cover);
  const badge = taxBadge(sale);
  return (
    `${esc(sale.paymentMethod || '')} - <b class="${paid ? 'inv-status-paid' : 'inv-status-due'}">${esc(text)}</b>` +
    `<br><span class="inv-badge inv-tax" title="${esc(badge.title)}">${esc(badge.label)}</span>`
  );
}

function cnHtml(cn) {
  if (!cn || cn.count <= 0) return '-';
  return `${cn.count} CN (${esc(state.currencySymbol)}${Math.round(cn.sum)})`;
}

// Menu entries after the row's own edit and print buttons.
const MENU = [
  ['payments', 'Payments', 'fa-money-bill-wave'],
  ['clear', 'Clear Credit', 'fa-hand-holding-dollar'],
  ['share', 'Share WhatsApp', 'fa-share-nodes'],
  ['creditNote', 'Create Credit Note', 'fa-rotate-left'],
  ['reverse', 'Reverse', 'fa-ban'],
];

function menuHtml(id, actions) {
  return MENU.filter(([act]) => actions.includes(act))
    .map(([act, label, icon]) => {
      const cls = act === 'reverse' ? ' class="inv-danger"' : '';
      return `<button type="button" role="menuitem"${cls} data-inv-act="${act}" data-id="${esc(id)}"><i class="fa-solid ${icon}" aria-hidden="true"></i> ${label}</button>`;
    })
    .join('');
}

function invoiceRowHtml(sale, cn, cover) {
  const id = esc(sale.id);
  const active = hasActiveCredit(sale);
  const actions = rowActions(sale, isAdminUser());
  const customer =
    sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== ''
      ? esc(withCustomerName(formatCustomerId(sale.customerId), sale.customerId))
      : WALK_IN;
  const edit = actions.includes('edit')
    ? `<button type="button" data-inv-act="edit" data-id="${id}" title="Edit invoice" aria-label="Edit ${esc(invoiceNumber(sale.id))}"><i class="fa-solid fa-pen" aria-hidden="true"></i></button> `
    : '';
  return (
    `<tr data-invoice="${id}"${active ? ' class="inv-protected"' : ''}>` +
    `<td>${esc(invoiceNumber(sale.id))}${isReversed(sale) ? ' <span class="inv-reversed">(REVERSED)</span>' : ''}` +
    `${active ? ' <span class="inv-badge inv-badge-credit"><i class="fa-solid fa-lock" aria-hidden="true"></i> Credit</span>' : ''}</td>` +
    `<td>${esc(fmtDate(sale.date))}</td><td>${customer}</td>` +
    `<td>${moneyHtml(sale.totalPayable, state.currencySymbol)}</td>` +
    `<td>${statusHtml(sale, cover)}</td><td>${esc(sale.userName || sale.user || 'Unknown')}</td><td>${cnHtml(cn)}</td>` +
    `<td class="inv-actions">${edit}<button type="button" data-inv-act="print" data-id="${id}" title="Print invoice" aria-label="Print ${esc(invoiceNumber(sale.id))}"><i class="fa-solid fa-print" aria-hidden="true"></i></button> ` +
    `<span class="zav-row-menu"><button type="button" data-inv-act="more" data-id="${id}" title="More actions" aria-label="More actions for ${esc(invoiceNumber(sale.id))}" aria-haspopup="menu"><i class="fa-solid fa-ellipsis-vertical" aria-hidden="true"></i></button>` +
    `<div class="menu-list inv-menu" role="menu">${menuHtml(sale.id, actions)}</div></span></td></tr>`
  );
}

function drawInvoices(invoices, cnById, coverById) {
  const body = byId('table-invoice-history')?.querySelector('tbody');
  if (!body) return;
  body.innerHTML = invoices.length
    ? invoices.map((s) => invoiceRowHtml(s, cnById.get(s.id), coverById.get(Number(s.id)))).join('')
    : '<tr><td colspan="8" class="inv-empty">No invoices found</td></tr>';
}

const drawPager = (result) =>
  renderPaginationControls(
    'invoice-pagination-controls',
    register.page,
    result.totalPages,
    result.total,
    goToInvoicePage,
  );

/** Redraws the drafts, the current invoice page and the pager. */
export async function renderInvoicesAndDrafts() {
  zavSearchStart('Searching invoices & drafts...');
  const gen = zavLoadGeneration();
  try {
    try {
      await refreshAllData();
    } catch (err) {
      console.warn('Register data refresh failed:', err);
    }
    // Read beside the page: each read waits a round trip in the window.
    const draftsRead = dbTx('drafts', 'readonly', (s) => s.getAll());
    draftsRead.catch(() => {}); // awaited below; a failed page leaves it unread
    const f = filters();
    const key = [f.text, f.date, f.credit].join('|');
    if (key !== register.filterKey) {
      register.filterKey = key;
      register.page = 1;
    }
    const opts = { alive: () => zavLoadAlive(gen) };
    let result = await zavGetInvoiceHistoryPage(f.text, f.date, f.credit, register.page, opts);
    if (register.page > result.totalPages) {
      register.page = result.totalPages;
      result = await zavGetInvoiceHistoryPage(f.text, f.date, f.credit, register.page, opts);
    }
    register.page = result.page;
    const [cnById, coverById, drafts] = await Promise.all([
      creditNoteStatus(result.invoices.map((s) => s.id)),
      zavAccountCoverOf(result.invoices),
      draftsRead,
    ]);
    if (!zavLoadAlive(gen)) return false;
    drawDrafts(drafts);
    // The first page shows while its matches are counted; a cancelled load draws no count.
    if (result.counting)
      renderCountingPager(
        'invoice-pagination-controls',
        register.page,
        result.counting.then((final) => (zavLoadAlive(gen) ? final : null)),
        goToInvoicePage,
      );
    else drawPager(result);
    drawInvoices(result.invoices, cnById, coverById);
    return true;
  } finally {
    zavSearchDone();
  }
}

/** Shows page `page` of the current search. */
export function goToInvoicePage(page) {
  register.page = Math.max(1, Math.floor(Number(page) || 1));
  return renderInvoicesAndDrafts();
}

/** Clears search and date, shows every invoice, redraws. */
export function resetInvoiceFilters() {
  const search = byId('invoice-search-input');
  if (search) search.value = '';
  const date = byId('history-filter-date');
  if (date) date.value = '';
  const credit = byId('history-filter-credit');
  if (credit) credit.value = 'ALL';
  return renderInvoicesAndDrafts();
}
