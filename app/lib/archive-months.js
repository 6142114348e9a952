// Local months and the monthly summaries that old invoices and stock log
// entries are folded into. Pure: the archive jobs read and write the stores.
// A summary must add to the statistics exactly what its records added, so
// every field is summed the way stats-period.js sums it.

import { round2, roundQty, safeFloat } from './numbers.js';
import { summaryPeriod } from './stats-period.js';

const pad2 = (n) => String(n).padStart(2, '0');
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** What an action that needs the lines of a slimmed invoice says. */
export const ZAV_SLIM_MSG =
  'This invoice is settled history. Its item details were removed to save space (the customer balance was zero), ' +
  'so it cannot be reprinted, edited, reversed or used for a credit note.\nTotals and payments are unchanged.';

/** Slimming waits this long after a customer is first seen at zero. */
export const ZAV_SLIM_COOL_DAYS = 30;
export const ZAV_SLIM_COOL_MS = ZAV_SLIM_COOL_DAYS * 86400000;

/** The slimming age in months of a settings record: 12 when missing, kept within 6–36. */
export function zavGetSlimMonths(rec) {
  const months = Number.parseInt(rec?.slimMonths, 10);
  return Number.isFinite(months) ? Math.min(36, Math.max(6, months)) : 12;
}

/** ISO text of local midnight on the first of the month `months` months before `now`'s month. */
export function zavArchiveCutoff(months, now = new Date()) {
  return new Date(now.getFullYear(), now.getMonth() - Math.trunc(Number(months) || 0), 1).toISOString();
}

/** "YYYY-MM" of the local month of a stored time, or '' when it does not parse. */
export function localMonthKey(value) {
  const d = new Date(String(value ?? ''));
  if (value === null || value === undefined || Number.isNaN(d.getTime())) return '';
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}`;
}

/** An invoice the archive may fold: settled at the till in cash or digital money and not reversed. */
export function zavIsArchivableSale(inv) {
  if (!inv || inv.isReversed) return false;
  if (inv.paymentMethod !== 'Cash' && inv.paymentMethod !== 'Digital') return false;
  return !(safeFloat(inv.creditAdded) > 0);
}

/** First and last day ("YYYY-MM-DD") of a summary's period. */
export const zavSumStart = (summary) => summaryPeriod(summary)?.[0] ?? '';
export const zavSumEnd = (summary) => summaryPeriod(summary)?.[1] ?? '';

/** Whether a summary covers a whole year (made by an earlier version). */
export function isYearlySummary(summary) {
  const month = Number(summary?.month);
  return !(Number.isInteger(month) && month >= 1 && month <= 12);
}

/** "Mar 2025" for a monthly summary, "2024 (yearly)" for a yearly one. */
export function zavPeriodLabel(summary) {
  const start = zavSumStart(summary);
  if (!start) return '?';
  if (isYearlySummary(summary)) return `${start.slice(0, 4)} (yearly)`;
  return `${MONTHS[Number(start.slice(5, 7)) - 1]} ${start.slice(0, 4)}`;
}

/** Monthly summaries by "YYYY-MM"; yearly ones are never merged into. */
export function monthlyByPeriod(summaries) {
  const out = new Map();
  for (const s of summaries || []) {
    if (!s || isYearlySummary(s)) continue;
    out.set(`${Number(s.year)}-${pad2(Number(s.month))}`, s);
  }
  return out;
}

const INVOICE_MONEY = [
  'totalSales',
  'totalProfit',
  'totalTax',
  'taxIncl',
  'taxExcl',
  'creditExtended',
  'creditCollected',
  'cashInflows',
  'digitalInflows',
];

function zeroTotals(s) {
  for (const f of INVOICE_MONEY) s[f] = 0;
  s.invoiceCount = 0;
  return s;
}

/** A new summary of month "YYYY-MM" with every invoice total at 0. */
export function newSummary(period) {
  const [year, month] = period.split('-').map(Number);
  return zeroTotals({ year, month, period });
}

const add = (s, field, amount) => {
  s[field] = round2(safeFloat(s[field]) + safeFloat(amount));
};

/**
 * Folds one archivable invoice into its month's summary, and into its
 * branch's share of it: the statistics are a branch's, and a month holds
 * the sales of every branch.
 */
export function foldInvoice(s, inv) {
  addInvoice(s, inv);
  if (!s.byBranch || typeof s.byBranch !== 'object') s.byBranch = {};
  const branch = String(inv.branch ?? '');
  if (!s.byBranch[branch]) s.byBranch[branch] = zeroTotals({});
  addInvoice(s.byBranch[branch], inv);
}

function addInvoice(s, inv) {
  for (const f of ['cashSales', 'digitalSales', 'totalDiscounts']) s[f] = safeFloat(s[f]);
  add(s, 'totalSales', inv.totalPayable);
  add(s, 'totalProfit', inv.profit);
  add(s, 'totalTax', inv.taxAmount);
  // Split as the statistics split it, so the archived tax lines read the same.
  if (inv.taxMode === 'inclusive') add(s, 'taxIncl', inv.taxAmount);
  else if (inv.taxMode === 'exclusive') add(s, 'taxExcl', inv.taxAmount);
  add(s, 'creditExtended', Math.max(0, safeFloat(inv.creditAdded)));
  for (const pay of Array.isArray(inv.sidePayments) ? inv.sidePayments : []) {
    const amount = safeFloat(pay?.amount);
    add(s, 'creditCollected', amount);
    add(s, pay?.method === 'Cash' ? 'cashInflows' : 'digitalInflows', amount);
  }
  s.invoiceCount = Math.trunc(safeFloat(s.invoiceCount)) + 1;
  add(s, inv.paymentMethod === 'Cash' ? 'cashSales' : 'digitalSales', inv.totalPayable);
  add(
    s,
    'totalDiscounts',
    safeFloat(inv.ltoDiscount) +
      safeFloat(inv.cashDiscount) +
      safeFloat(inv.wholesaleDiscount) +
      safeFloat(inv.specialDiscount),
  );
}

const LOG_COUNTS = { ADJUST_ADD: 'logAdd', ADJUST_SUBTRACT: 'logSub', ADJUST_EDIT: 'logEdit', CN_RETURN: 'logCn' };

/** Folds one stock log entry into its month's summary. */
export function foldLog(s, log) {
  for (const f of ['logCount', 'logAdd', 'logSub', 'logEdit', 'logCn', 'purchases']) s[f] = safeFloat(s[f]);
  if (!s.byProduct || typeof s.byProduct !== 'object') s.byProduct = {};
  if (!s.bySupplier || typeof s.bySupplier !== 'object') s.bySupplier = {};
  s.logCount += 1;
  const counter = LOG_COUNTS[log.type];
  if (counter) s[counter] += 1;
  if (log.type !== 'ADJUST_ADD') return;
  const cost = Math.abs(safeFloat(log.cost));
  add(s, 'purchases', cost);
  const name = log.product || '?';
  const row = s.byProduct[name] || { qty: 0, cost: 0 };
  row.qty = roundQty(safeFloat(row.qty) + Math.abs(safeFloat(log.qtyChange)));
  row.cost = round2(safeFloat(row.cost) + cost);
  s.byProduct[name] = row;
  const supplier = log.supplier || 'N/A';
  s.bySupplier[supplier] = round2(safeFloat(s.bySupplier[supplier]) + cost);
}

/** Groups records by the local month of their `date`; records whose date does not parse are left out. */
export function groupByMonth(records) {
  const groups = new Map();
  for (const r of records) {
    const key = localMonthKey(r?.date);
    if (!key) continue;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(r);
  }
  return groups;
}
