// Drawing the dashboard for the chosen range and the current branch. The
// range is counted through the date index before anything is read; the
// statistics stream the range once, and the fast sellers are counted in the
// same pass. A newer load makes an older one stop at its next step.

import { state } from '../../store/state.js';
import { getAlignedPeriodStats } from '../../store/stats.js';
import { zavCountSalesRange, zavSalesMoreThan, zavLoadPurchaseLogs } from '../../store/db-read.js';
import { ZAV_DASH_MAX_INVOICES } from '../../store/slim.js';
import { dayInRange } from '../../lib/stats-period.js';
import { periodFigures, dashboardTexts, purchasesTotal, archivedNoteText } from '../../lib/period-figures.js';
import { formatMoney, formatCtnPcs, formatQtyNumber, round2 } from '../../lib/numbers.js';
import { esc, nameText, localDateText } from '../../lib/text.js';
import { byId, say } from '../../shell/dom.js';
import { playSound } from '../../shell/sound.js';
import { zavProgressStart, zavProgressSet, zavProgressDone, zavProgressFail } from '../../shell/progress.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { refreshAllData } from '../settings/index.js';
import { fastSellingCounter } from './stock-figures.js';
import { keptStockFigures } from './kept-figures.js';
import { renderDashCharts, chartsFedBy } from './charts.js';
import { loadDeadStock } from './dead-stock-view.js';
import { dashboardLive } from './live.js';

const DEAD_STOCK_DELAY_MS = 60;

let loads = 0;
let accepted = null; // {from, to} of the last range drawn

function setText(id, text) {
  const el = byId(id);
  if (el) el.textContent = text;
}

/** The chosen range, as typed. */
function dashRange() {
  return { from: byId('dash-date-from')?.value || '', to: byId('dash-date-to')?.value || '' };
}

function restoreRange() {
  const back = accepted || { from: localDateText(), to: localDateText() };
  const from = byId('dash-date-from');
  const to = byId('dash-date-to');
  if (from) from.value = back.from;
  if (to) to.value = back.to;
}

/** The refusal text of a range holding too many invoices. */
function tooWideText(
  from,
  to,
  count,
  what = 'DASHBOARD',
  doing = 'Calculating this many records can freeze or crash the system.',
) {
  return (
    `🚫 ${what} DATE RANGE TOO WIDE\n\nThe selected range (${from || 'start'} to ${to || 'today'}) contains ` +
    `${count} invoices. The limit is 50,000.\n\n${doing}\n\nPlease narrow the date range, or archive old ` +
    'invoices first (Settings → Auto-Archive Settings → Archive Now) and try again.'
  );
}

/** Invoices dated in the range; a failed count counts 0. */
// Over the guard? A failed check counts as within it, as a failed count counts 0.
async function tooManyInvoices(from, to) {
  try {
    return await zavSalesMoreThan(from, to, ZAV_DASH_MAX_INVOICES);
  } catch (err) {
    console.warn('Invoice count failed:', err);
    return false;
  }
}

export async function countRange(from, to) {
  try {
    return await zavCountSalesRange(from, to);
  } catch (err) {
    console.warn('Invoice count failed:', err);
    return 0;
  }
}

function drawFigures(fig, extras) {
  const sym = state.currencySymbol;
  for (const [id, text] of Object.entries(dashboardTexts(fig, sym))) setText(id, text);
  setText('dash-inventory-value', formatMoney(round2(extras.value.retail), sym));
  setText('dash-inv-retail', formatMoney(extras.value.retail, sym));
  setText('dash-inv-cost', formatMoney(extras.value.cost, sym));
  setText('dash-low-stock', String(extras.low.length));
  setText('dash-overdue-credit', formatMoney(extras.overdue.amount, sym));
  setText('dash-overdue-count', `${extras.overdue.count} invoice(s)`);
  setText('dash-expiring-stock', String(extras.expiry.found.length));
  setText('dash-expired-count', `${extras.expiry.expired} expired`);
  const note = byId('dash-archive-note');
  if (note) {
    note.textContent = archivedNoteText(fig.archivedLeftOut);
    note.hidden = note.textContent === '';
  }
  const banner = byId('expiry-alert-banner');
  if (banner) {
    banner.textContent = extras.expiry.banner;
    banner.hidden = extras.expiry.banner === '';
  }
  const overdueBanner = byId('overdue-alert-banner');
  if (overdueBanner) overdueBanner.hidden = true;
}

function drawLowStock(list) {
  const body = byId('table-dash-lowstock')?.querySelector('tbody');
  if (!body) return;
  body.innerHTML = list.length
    ? list
        .map(
          (p) =>
            `<tr><td>${esc(nameText(p.name))}</td><td>${esc(formatCtnPcs(p.stock, p))}</td>` +
            `<td>${esc(formatCtnPcs(p.minStock, p))}</td></tr>`,
        )
        .join('')
    : '<tr><td colspan="3" class="dash-empty">All products are above their minimum stock.</td></tr>';
}

function drawFastSelling(top) {
  const body = byId('table-fast-selling')?.querySelector('tbody');
  if (!body) return;
  body.innerHTML = top.length
    ? top
        .map(([name, qty]) => `<tr><td>${esc(nameText(name))}</td><td>${esc(formatQtyNumber(qty))} Pcs</td></tr>`)
        .join('')
    : '<tr><td colspan="2" class="dash-empty">No sales in this period.</td></tr>';
}

/**
 * Redraws the dashboard. Resolves true when drawn, false when refused or
 * overtaken by a newer load.
 */
export async function loadDashboard() {
  if (!zavRequireAdmin(true)) return false;
  const load = ++loads;
  const alive = () => load === loads;
  dashboardLive.markFresh();
  const { from, to } = dashRange();
  const branch = state.currentBranch;
  // Busy until the newest load has drawn (or given up).
  const view = byId('view-dashboard');
  view?.setAttribute('aria-busy', 'true');
  zavProgressStart('Loading Dashboard', 'Warming up the analytics engine...', false);
  try {
    zavProgressSet(5, 'Syncing business records...');
    await refreshAllData();
    if (!alive()) return false;
    zavProgressSet(15, 'Scanning the invoice index for this period...');
    const tooWide = await tooManyInvoices(from, to);
    if (!alive()) return false;
    if (tooWide) {
      zavProgressFail('Date range too wide — please narrow it down.');
      playSound('error');
      restoreRange();
      // Counting a wide range walks all of it: the refusal shows first, its message when the count is in.
      countRange(from, to).then((count) => say(tooWideText(from, to, count)));
      return false;
    }
    zavProgressSet(25, 'Reading the sales ledger...');
    const fast = fastSellingCounter({ branch, inRange: (d) => dayInRange(d, from, to) });
    // One read of the range feeds the figures, the fast sellers and the candles it covers.
    const charts = chartsFedBy(from, to);
    const onInvoice = (inv) => {
      fast.add(inv);
      charts.feed(inv);
    };
    const stats = await getAlignedPeriodStats(null, state.customersList, from, to, branch, { onInvoice });
    if (!alive()) return false;
    zavProgressSet(45, 'Reading purchase & stock logs...');
    const purchases = purchasesTotal(await zavLoadPurchaseLogs(from, to), from, to);
    if (!alive()) return false;
    zavProgressSet(55, 'Calculating gross sales, credit notes & net sales...');
    const fig = periodFigures(stats, purchases);
    zavProgressSet(62, 'Crunching profit, taxes & discounts...');
    zavProgressSet(68, 'Creating expected cash & digital inflows...');
    zavProgressSet(74, 'Checking overdue credit & expiry alerts...');
    zavProgressSet(80, 'Valuing inventory & period purchases...');
    const { value, low, overdue, expiry } = keptStockFigures(state.productsList, state.customersList);
    if (!alive()) return false;
    accepted = { from, to };
    drawFigures(fig, { value, low, overdue, expiry });
    drawLowStock(low);
    drawFastSelling(fast.top());
    zavProgressSet(88, 'Drawing sales, profit & credit trends...');
    await renderDashCharts(charts);
    if (!alive()) return false;
    zavProgressSet(95, 'Deep-scanning dead stock products...');
    setTimeout(() => {
      if (alive()) loadDeadStock(alive);
    }, DEAD_STOCK_DELAY_MS);
    zavProgressDone('Dashboard ready ✅');
    return true;
  } catch (err) {
    console.error('Dashboard not loaded:', err);
    if (alive()) zavProgressFail('Dashboard could not be loaded');
    return false;
  } finally {
    if (alive()) view?.removeAttribute('aria-busy');
  }
}
