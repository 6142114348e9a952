// The dead-stock analysis: products with stock that have not sold for 20
// days or more, by how long, from the store's incremental dead-stock data.

import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { zavGetDeadStockData } from '../../store/dead-stock.js';
import { safeFloat, round2, formatMoney, formatCtnPcs, formatQtyNumber } from '../../lib/numbers.js';
import { esc, nameText, moneyHtml, fmtDate } from '../../lib/text.js';
import { byId } from '../../shell/dom.js';
import { renderPagedTable } from '../../shell/pager.js';
import { dashboardLive } from './live.js';

const DAY_MS = 86400000;
const DEAD_STOCK_DAYS = 20;

const BUCKETS = [
  ['20-30', '20–30 Days', '#f59e0b'],
  ['31-60', '31–60 Days', '#f97316'],
  ['61-90', '61–90 Days', '#dc2626'],
  ['90+', '90+ Days', '#7f1d1d'],
];
const NEVER_COLOR = '#7c3aed';

let lastItems = [];
let currentFilter = 'ALL';
let page = 1;

/** The days bucket of a number of inactive days (20 and more). */
export function getDeadStockAgingBucket(days) {
  if (days <= 30) return '20-30';
  if (days <= 60) return '31-60';
  if (days <= 90) return '61-90';
  return '90+';
}

export function getDeadStockAgingColor(bucket) {
  if (bucket === 'NEVER') return NEVER_COLOR;
  return (BUCKETS.find(([b]) => b === bucket) || BUCKETS[3])[2];
}

export function getDeadStockAgingLabel(bucket) {
  if (bucket === 'NEVER') return 'Never Sold';
  return (BUCKETS.find(([b]) => b === bucket) || BUCKETS[3])[1];
}

/** Never-sold items are still shaded by their days. */
export const getNeverSeverityColor = (days) => getDeadStockAgingColor(getDeadStockAgingBucket(days));

export function getNeverSeverityLabel(days) {
  const label = `Never · ${getDeadStockAgingLabel(getDeadStockAgingBucket(days))}`;
  return days > 90 ? `${label} ⚠️` : label;
}

const timeOf = (v) => {
  const t = Date.parse(v);
  return Number.isNaN(t) ? null : t;
};

/**
 * The dead-stock items from {sales, logs} of the dead-stock data, most days
 * inactive first. Products with none of the dates get `createdAt` = the
 * reference time: they are returned in `stamped` for saving.
 */
export function calculateDeadStock(sales, logs, products = state.productsList, now = new Date()) {
  const ref = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59, 999).getTime();
  const lastSale = new Map();
  for (const s of sales || []) {
    const t = timeOf(s?.date);
    if (t === null || s.isReversed) continue;
    for (const line of s.lite || []) {
      const key = String(line?.[0]);
      if (!(lastSale.get(key) >= t)) lastSale.set(key, t);
    }
  }
  const firstIn = new Map();
  for (const log of logs || []) {
    const t = timeOf(log?.date);
    if (t === null || log.type !== 'ADJUST_ADD' || !log.product) continue;
    if (!(firstIn.get(log.product) <= t)) firstIn.set(log.product, t);
  }
  const items = [];
  const stamped = [];
  for (const p of products || []) {
    const stock = safeFloat(p?.stock);
    if (!(stock > 0)) continue;
    const sold = lastSale.get(String(p.id));
    let since = sold;
    if (since === undefined) {
      since = firstIn.get(p.name);
      if (since === undefined) {
        const added = (p.batches || []).map((b) => timeOf(b?.addedAt)).filter((t) => t !== null);
        since = added.length ? Math.min(...added) : timeOf(p.createdAt);
      }
      if (since === null || since === undefined) {
        p.createdAt = new Date(ref).toISOString();
        stamped.push(p);
        since = ref;
      }
    }
    const days = Math.floor((ref - since) / DAY_MS);
    if (days < DEAD_STOCK_DAYS) continue;
    items.push({
      product: p,
      stock,
      value: round2(stock * safeFloat(p.costPrice)),
      lastSale: sold === undefined ? null : new Date(sold).toISOString(),
      days,
      bucket: sold === undefined ? 'NEVER' : getDeadStockAgingBucket(days),
    });
  }
  items.sort((a, b) => b.days - a.days);
  return { items, stamped };
}

const matches = (item, filter) => filter === 'ALL' || item.bucket === filter;

function rowHtml([it, n]) {
  const p = it.product;
  const never = it.bucket === 'NEVER';
  const shade = never ? 'never' : it.bucket.replace('+', 'plus');
  const label = never ? getNeverSeverityLabel(it.days) : getDeadStockAgingLabel(it.bucket);
  const brand = p.brand ? ` <small>(${esc(p.brand)})</small>` : '';
  return (
    `<tr><td>${n}</td><td>${esc(nameText(p.name))}${brand}</td><td>${esc(p.category || '-')}</td>` +
    `<td>${esc(formatCtnPcs(it.stock, p))}<br><small>${esc(formatQtyNumber(it.stock))} Pcs</small></td>` +
    `<td>${moneyHtml(it.value, state.currencySymbol)}</td><td>${never ? 'Never Sold' : esc(fmtDate(it.lastSale))}</td>` +
    `<td>${it.days}</td><td><span class="ds-badge ds-${shade}">${esc(label)}</span></td></tr>`
  );
}

/**
 * The table rows of `items`, one page at a time: a shop with years of data
 * can hold tens of thousands of dead products, and a table that long slows
 * every later redraw of the screen.
 */
export function renderDeadStockTableRows(items, atPage = 1) {
  const body = byId('table-dead-stock')?.querySelector('tbody');
  if (!body) return;
  if (!items || items.length === 0) {
    body.innerHTML =
      '<tr><td colspan="8" class="dash-empty">🎉 No dead stock found! All products with stock have recent sales.</td></tr>';
    byId('ds-pager')?.replaceChildren();
    return;
  }
  page = renderPagedTable({
    table: 'table-dead-stock',
    pager: 'ds-pager',
    rows: items.map((it, i) => [it, i + 1]),
    page: atPage,
    rowHtml,
    cols: 8,
    empty: '',
    onPage: goToDeadStockPage,
  });
}

/** Shows page `n` of the dead-stock table under the current filter. */
function goToDeadStockPage(n) {
  renderDeadStockTableRows(
    lastItems.filter((it) => matches(it, currentFilter)),
    Math.max(1, Math.floor(Number(n) || 1)),
  );
}

/** Shows ALL, one bucket, or NEVER (every never-sold item). */
export function filterDeadStockTable(filter) {
  currentFilter = filter || 'ALL';
  for (const b of document.querySelectorAll('[data-ds-filter]')) {
    b.classList.toggle('active', b.dataset.dsFilter === currentFilter);
  }
  renderDeadStockTableRows(lastItems.filter((it) => matches(it, currentFilter)));
}

/** Redraws the table on the page it showed: new data keeps the owner where they were. */
function redrawTable() {
  renderDeadStockTableRows(
    lastItems.filter((it) => matches(it, currentFilter)),
    page,
  );
}

function setText(id, text) {
  const el = byId(id);
  if (el) el.textContent = text;
}

/** Cards, filter counts, table and footer of the dead-stock section. */
export function renderDeadStockDashboard(items) {
  lastItems = items || [];
  const sym = state.currencySymbol;
  const units = round2(lastItems.reduce((t, it) => t + it.stock, 0));
  const value = round2(lastItems.reduce((t, it) => t + it.value, 0));
  const oldest = lastItems.length ? lastItems[0].days : 0;
  setText('ds-count', String(lastItems.length));
  setText('ds-units', formatQtyNumber(units));
  setText('ds-value', formatMoney(value, sym));
  setText('ds-oldest', `${oldest} days`);
  const counts = { ALL: lastItems.length, NEVER: 0 };
  for (const it of lastItems) counts[it.bucket] = (counts[it.bucket] || 0) + 1;
  for (const b of document.querySelectorAll('[data-ds-filter]')) {
    const n = b.querySelector('.ds-n');
    if (n) n.textContent = String(counts[b.dataset.dsFilter] || 0);
  }
  setText(
    'ds-footer',
    lastItems.length
      ? `Dead Stock Summary: ${lastItems.length} product(s) holding ${formatQtyNumber(units)} pieces worth ` +
          `${formatMoney(value, sym)} in cost value. Oldest item inactive for ${oldest} days. ` +
          'Consider discounts, returns to supplier, or clearance to free up capital.'
      : '',
  );
  redrawTable();
}

/** While the first build runs the four figures show "…". */
export function markDeadStockPending() {
  for (const id of ['ds-count', 'ds-units', 'ds-value', 'ds-oldest']) setText(id, '…');
}

/** Reads the dead-stock data and draws the section; on failure it stays as it was. */
export async function loadDeadStock(alive = () => true) {
  try {
    const { sales, logs } = await zavGetDeadStockData();
    if (!alive()) return;
    const { items, stamped } = calculateDeadStock(sales, logs);
    if (stamped.length) {
      // The dashboard's own write: it must not call for another redraw.
      await dashboardLive.own(() =>
        dbTx('products', 'readwrite', (s) => {
          for (const p of stamped) s.put(p);
        }),
      );
    }
    if (alive()) renderDeadStockDashboard(items);
  } catch (err) {
    console.error('Dead stock not computed:', err);
  }
}
