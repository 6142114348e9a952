// The dashboard's three trend charts: ten candles of the chosen timeframe
// in local time, filled by the store's candle reader. A newer request makes
// an older one drop its result.

import { state } from '../../store/state.js';
import { zavChartBuckets, zavCandlesFor } from '../../store/stats.js';
import { round2, formatMoney } from '../../lib/numbers.js';
import { byId } from '../../shell/dom.js';

const CANDLES = 10;
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const UNITS = {
  '1h': ['1 Hour', 'hours'],
  '1d': ['1 Day', 'days'],
  '1w': ['1 Week', 'weeks'],
  '1m': ['1 Month', 'months'],
};
const CHARTS = [
  ['chart-sales', 'sales', 'Sales'],
  ['chart-profit', 'profit', 'Profit'],
  ['chart-credit', 'credit', 'Credit'],
];

let timeframe = '1d';
let chartRequest = 0;

const pad2 = (n) => String(n).padStart(2, '0');
const monthDay = (d) => `${MONTHS[d.getMonth()]} ${d.getDate()}`;

/**
 * Ten consecutive candles {start, end, label} ending with the current one,
 * local time, start included and end excluded.
 */
export function buildTimeframeBuckets(tf = timeframe, now = new Date()) {
  const y = now.getFullYear();
  const mo = now.getMonth();
  const d = now.getDate();
  let at;
  if (tf === '1h') at = (i) => new Date(y, mo, d, now.getHours() - (CANDLES - 1) + i);
  else if (tf === '1w') {
    const monday = d - ((now.getDay() + 6) % 7);
    at = (i) => new Date(y, mo, monday - 63 + i * 7);
  } else if (tf === '1m') at = (i) => new Date(y, mo - (CANDLES - 1) + i, 1);
  else at = (i) => new Date(y, mo, d - (CANDLES - 1) + i);
  const label =
    {
      '1h': (s) => `${pad2(s.getHours())}:00`,
      '1w': (s) => `Wk ${monthDay(s)}`,
      '1m': (s) => `${MONTHS[s.getMonth()]} '${pad2(s.getFullYear() % 100)}`,
    }[tf] || monthDay;
  return Array.from({ length: CANDLES }, (_, i) => {
    const start = at(i);
    return { start, end: at(i + 1), label: label(start) };
  });
}

// The candles' own span, not the dashboard's date range: the total says which it is.
const totalLabel = (buckets) => `Range total (${buckets[0].label} – ${buckets[buckets.length - 1].label})`;

/** The idle caption of a chart. */
function idleCaption(buckets, total) {
  const unit = (UNITS[timeframe] || UNITS['1d'])[0];
  return `Each candle = ${unit} | ${totalLabel(buckets)}: ${formatMoney(total, state.currencySymbol)} — hover / click bars for candle details`;
}

/** Draws one chart of `buckets` by `field` into `containerId` (bars, tooltips, click caption). */
export function buildDashChart(containerId, buckets, field, name) {
  const box = byId(containerId);
  if (!box) return;
  const sym = state.currencySymbol;
  box.replaceChildren();
  const caption = document.createElement('div');
  caption.className = 'dash-chart-caption';
  if (!buckets || buckets.length === 0) {
    caption.textContent = 'No data in selected range';
    box.append(caption);
    return;
  }
  const values = buckets.map((b) => round2(b[field]));
  const total = round2(values.reduce((t, v) => t + v, 0));
  const top = Math.max(1, ...values);
  const bars = document.createElement('div');
  bars.className = 'dash-chart-bars';
  buckets.forEach((b, i) => {
    const col = document.createElement('div');
    col.className = 'dash-chart-col';
    const bar = document.createElement('button');
    bar.type = 'button';
    bar.className = 'dash-chart-bar' + (values[i] < 0 ? ' negative' : '');
    bar.style.height = `${Math.max(3, (values[i] / top) * 100)}%`;
    bar.title = `${b.label}: ${formatMoney(values[i], sym)}`;
    bar.addEventListener('click', () => {
      caption.textContent =
        `${b.label} → ${name}: ${formatMoney(values[i], sym)} | Invoices: ${b.count} | ` +
        `${totalLabel(buckets)}: ${formatMoney(total, sym)}`;
    });
    const label = document.createElement('span');
    label.className = 'dash-chart-label';
    label.textContent = b.label;
    col.append(bar, label);
    bars.append(col);
  });
  caption.textContent = idleCaption(buckets, total);
  box.append(bars, caption);
}

/** "Each candle = ... | Showing last 10 ... | Branch: ...". */
export function updateChartTfInfo() {
  const el = byId('chart-tf-info');
  if (!el) return;
  const [unit, plural] = UNITS[timeframe] || UNITS['1d'];
  el.textContent = `Each candle = ${unit} | Showing last ${CANDLES} ${plural} | Branch: ${state.currentBranch}`;
}

/**
 * Fills the candles and draws the three charts; an older request's result is
 * dropped. `shared` (from chartsFedBy) holds candles already fed their range.
 */
export async function renderDashCharts(shared = null) {
  const request = ++chartRequest;
  updateChartTfInfo();
  const buckets = await zavChartBuckets(timeframe, state.currentBranch, {
    buckets: buildTimeframeBuckets(timeframe),
    shared: shared && shared.timeframe === timeframe ? shared.candles : null,
  });
  if (request !== chartRequest) return false;
  for (const [id, field, name] of CHARTS) buildDashChart(id, buckets, field, name);
  return true;
}

/**
 * Candles of the current timeframe for the statistics' read of [from, to]
 * to fill as it goes (see zavCandlesFor); `feed` is a no-op when they cannot.
 */
export function chartsFedBy(from, to) {
  const candles = zavCandlesFor(buildTimeframeBuckets(timeframe), state.currentBranch, from, to);
  return { timeframe, candles, feed: candles ? candles.feed : () => {} };
}

/** Switches the candle size ("1h", "1d", "1w", "1m") and redraws the charts. */
export function setChartTimeframe(tf) {
  if (!UNITS[tf]) return Promise.resolve(false);
  timeframe = tf;
  for (const b of document.querySelectorAll('[data-chart-tf]')) b.classList.toggle('active', b.dataset.chartTf === tf);
  return renderDashCharts().catch((err) => {
    console.error('Charts not drawn:', err);
    return false;
  });
}
