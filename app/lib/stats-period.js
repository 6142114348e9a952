// The period statistics: what a branch sold, collected, refunded and holds in
// the drawer over a date range, with credit notes subtracted and archived
// months added. Pure: the loaders in stats.js feed it.

import { safeFloat, round2 } from './numbers.js';
import { localDayKey } from './ranges.js';
import { reversedLater, reversalTakesBack, reversalDay } from './reversal.js';
import { saleDay } from './stats-keys.js';

const MONEY_FIELDS = [
  'totalSales',
  'cashSales',
  'digitalSales',
  'totalDiscounts',
  'totalTax',
  'taxIncl',
  'taxExcl',
  'totalProfit',
  'creditExtended',
  'creditExtendedGross',
  'creditCollected',
  'creditCollInvoiceSide',
  'creditCollDirectory',
  'creditNet',
  'cashFromSales',
  'cashFromCredit',
  'cashFromPosCredit',
  'cashFromDirCredit',
  'cashDrawer',
  'digitalFromSales',
  'digitalFromCredit',
  'digitalFromPosCredit',
  'digitalFromDirCredit',
  'digitalReceived',
  'cashPlusDigital',
  'cnTotal',
  'cnProfit',
  'cnTax',
  'cnCreditReduction',
  'cnCashRefund',
  'cnDigitalRefund',
  'revTotal',
  'revProfit',
  'revTax',
  'revCashRefund',
  'revDigitalRefund',
];

/** Whether the local day of a date (a time, or a plain day) lies within [from, to] (empty bounds are open). */
export function dayInRange(date, from, to) {
  if (date === null || date === undefined) return false;
  const day = localDayKey(date);
  return (!from || day >= from) && (!to || day <= to);
}

const isDigital = (method) => method === 'Digital';
const hasCustomer = (rec) => rec.customerId !== null && rec.customerId !== undefined && rec.customerId !== '';
const sidePayments = (inv) => (Array.isArray(inv.sidePayments) ? inv.sidePayments : []);

const pad2 = (n) => String(n).padStart(2, '0');

/** [first day, last day] a summary covers: its month, or its whole year without a valid month. */
export function summaryPeriod(summary) {
  let year = Number(summary?.year);
  let month = Number(summary?.month);
  const m = /^(\d{4})-(\d{2})/.exec(String(summary?.period || ''));
  if (!Number.isInteger(year) || year <= 0) year = m ? Number(m[1]) : NaN;
  if (!Number.isInteger(year) || year <= 0) return null;
  if (!Number.isInteger(month) || month < 1 || month > 12) return [`${year}-01-01`, `${year}-12-31`];
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return [`${year}-${pad2(month)}-01`, `${year}-${pad2(month)}-${pad2(last)}`];
}

/** Whether a summary's period overlaps [from, to]. */
export function summaryOverlaps(summary, from, to) {
  const period = summaryPeriod(summary);
  if (!period) return false;
  const [start, end] = period;
  return (!from || end >= from) && (!to || start <= to);
}

/** Whether a summary's whole period lies within [from, to]: only then are its figures the range's. */
export function summaryInside(summary, from, to) {
  const period = summaryPeriod(summary);
  if (!period) return false;
  const [start, end] = period;
  return (!from || start >= from) && (!to || end <= to);
}

/** "YYYY-MM" of a summary's month, or "YYYY" for a whole year. */
function summaryLabel(summary) {
  const period = summaryPeriod(summary);
  if (!period) return '';
  return period[0].slice(5) === '01-01' && period[1].slice(5) === '12-31'
    ? period[0].slice(0, 4)
    : period[0].slice(0, 7);
}

/**
 * The statistics of `branch` over [from, to], folded one invoice at a time:
 * `add(invoice)` takes invoices (slim or whole, each once, in any order) and
 * keeps none of them unless `keepLists`; `finish({customers, creditNotes,
 * summaries})` adds the rest and gives the figures. Every amount is rounded
 * to cents as it is added, so the order of the invoices does not matter.
 */
export function periodFold({ from, to, branch, keepLists = false }) {
  const s = { totalInvoices: 0, cnCount: 0, revCount: 0, paidCustomers: 0, archivedLeftOut: [] };
  for (const f of MONEY_FIELDS) s[f] = 0;
  const add = (field, amount) => {
    s[field] = round2(s[field] + safeFloat(amount));
  };
  const paying = new Set();
  const filtered = keepLists ? [] : null;
  const branchSales = keepLists ? [] : null;

  function addInvoice(inv) {
    // 1. Invoices of the branch that count, and those dated in the range. An
    // invoice reversed on a later day still counts on its own day.
    if (!inv || inv.branch !== branch) return;
    const later = reversedLater(inv);
    if (inv.isReversed && !later) return;
    if (branchSales) branchSales.push(inv);
    if (dayInRange(saleDay(inv), from, to)) addPeriodInvoice(inv);
    if (later && dayInRange(reversalDay(inv), from, to)) addReversal(inv);
    // 4, 6. Payments against invoices, whatever the invoice's own date.
    for (const pay of sidePayments(inv)) {
      const amount = safeFloat(pay?.amount);
      if (amount <= 0 || !dayInRange(pay.bookDay || pay.date, from, to)) continue;
      add('creditCollected', amount);
      add('creditCollInvoiceSide', amount);
      add(isDigital(pay.method) ? 'digitalFromCredit' : 'cashFromCredit', amount);
      if (hasCustomer(inv)) paying.add(String(inv.customerId));
    }
  }

  // The sale and the money paid on it come back on the reversal's day.
  function addReversal(inv) {
    const back = reversalTakesBack(inv);
    s.revCount += 1;
    add('revTotal', back.total);
    add('revProfit', back.profit);
    add('revTax', back.tax);
    add('revCashRefund', back.cash);
    add('revDigitalRefund', back.digital);
  }

  // 2, 3, 6. Sales, discounts, tax, profit, credit given and money taken at the till.
  function addPeriodInvoice(inv) {
    if (filtered) filtered.push(inv);
    s.totalInvoices += 1;
    add('totalSales', inv.totalPayable);
    if (inv.paymentMethod === 'Cash') {
      add('cashSales', inv.totalPayable);
      add('cashFromSales', inv.totalPayable);
    }
    if (inv.paymentMethod === 'Digital') {
      add('digitalSales', inv.totalPayable);
      add('digitalFromSales', inv.totalPayable);
    }
    add(
      'totalDiscounts',
      safeFloat(inv.ltoDiscount) +
        safeFloat(inv.cashDiscount) +
        safeFloat(inv.wholesaleDiscount) +
        safeFloat(inv.specialDiscount),
    );
    add('totalTax', inv.taxAmount);
    if (inv.taxMode === 'inclusive') add('taxIncl', inv.taxAmount);
    if (inv.taxMode === 'exclusive') add('taxExcl', inv.taxAmount);
    add('totalProfit', inv.profit);
    if (inv.paymentMethod !== 'Credit') return;
    const later = round2(sidePayments(inv).reduce((t, p) => t + safeFloat(p?.amount), 0));
    const given =
      inv.originalCreditAdded !== undefined && inv.originalCreditAdded !== null
        ? safeFloat(inv.originalCreditAdded)
        : safeFloat(inv.creditAdded) + later;
    add('creditExtended', given);
    const atTill = Math.max(0, round2(safeFloat(inv.tenderedAmount) - later));
    add(isDigital(inv.tenderedMethod) ? 'digitalFromPosCredit' : 'cashFromPosCredit', atTill);
  }

  function finish({ customers, creditNotes, summaries }) {
    finishFigures(s, add, paying, { customers, from, to, branch, creditNotes, summaries });
    return keepLists ? { filtered, branchSales, ...s } : s;
  }

  return { add: addInvoice, finish };
}

/**
 * The statistics of `branch` over [from, to] from invoices (slim or whole),
 * customer records, the credit notes dated in the range (null when they
 * could not be loaded) and the archived summaries.
 */
export function periodStats({ sales, customers, from, to, branch, creditNotes, summaries }) {
  const fold = periodFold({ from, to, branch, keepLists: true });
  for (const inv of sales || []) fold.add(inv);
  return fold.finish({ customers, creditNotes, summaries });
}

// Steps 5 and 7 to 10: what does not come from invoices, then the sums.
function finishFigures(s, add, paying, { customers, from, to, branch, creditNotes, summaries }) {
  // 5. Balance changes made on the customer screen (every branch).
  for (const cust of customers || []) {
    for (const adj of Array.isArray(cust?.creditAdjustments) ? cust.creditAdjustments : []) {
      if (!adj || adj.source !== 'customer_directory') continue;
      const amount = safeFloat(adj.adjustment);
      if (Math.abs(amount) < 0.001) continue;
      if (!dayInRange(adj.paymentDate || adj.date, from, to)) continue;
      if (amount > 0) {
        add('creditExtended', amount);
      } else {
        add('creditCollected', -amount);
        add('creditCollDirectory', -amount);
        add(isDigital(adj.paymentMethod) ? 'digitalFromDirCredit' : 'cashFromDirCredit', -amount);
        paying.add(String(cust.id));
      }
    }
  }

  // 7. Credit notes of the branch dated in the range.
  for (const cn of creditNotes || []) {
    if (!cn || cn.branch !== branch || !dayInRange(cn.bookDay || cn.date, from, to)) continue;
    s.cnCount += 1;
    add('cnTotal', cn.totalPayable);
    add('cnProfit', cn.profit);
    add('cnTax', cn.taxAmount);
    const split = cn.settlementSplit && typeof cn.settlementSplit === 'object' ? cn.settlementSplit : null;
    if (split) {
      if (safeFloat(split.credit) > 0 && hasCustomer(cn)) add('cnCreditReduction', split.credit);
      add('cnCashRefund', split.cash);
      add('cnDigitalRefund', split.digital);
    } else {
      if (cn.settlement === 'Credit' && hasCustomer(cn)) add('cnCreditReduction', cn.totalPayable);
      if (cn.settlement === 'Cash') add('cnCashRefund', cn.totalPayable);
      if (cn.settlement === 'Digital') add('cnDigitalRefund', cn.totalPayable);
    }
  }

  // 8. Returns and later reversals come off what was sold and given on credit.
  add('totalSales', -s.cnTotal - s.revTotal);
  add('totalProfit', -s.cnProfit - s.revProfit);
  add('totalTax', -s.cnTax - s.revTax);
  add('creditExtended', -s.cnCreditReduction);
  s.creditNet = round2(s.creditExtended - s.creditCollected);

  // 9. Archived months wholly inside the range; creditNet keeps its live value.
  // A summary holds no days, so one only partly inside cannot be split: it is
  // left out and named, never counted in full.
  const leftOut = new Set();
  for (const sum of summaries || []) {
    if (!sum || !summaryOverlaps(sum, from, to)) continue;
    if (!summaryInside(sum, from, to)) {
      leftOut.add(summaryLabel(sum));
      continue;
    }
    // A summary that keeps each branch's share counts only this branch's.
    const part = sum.byBranch && typeof sum.byBranch === 'object' ? sum.byBranch[branch] : sum;
    if (!part) continue;
    for (const f of [
      'totalSales',
      'totalProfit',
      'totalTax',
      'taxIncl',
      'taxExcl',
      'creditExtended',
      'creditCollected',
      'cashSales',
      'digitalSales',
      'totalDiscounts',
    ])
      add(f, part[f]);
    s.totalInvoices += Math.trunc(safeFloat(part.invoiceCount));
    add('cashFromSales', safeFloat(part.cashInflows) + safeFloat(part.cashSales));
    add('digitalFromSales', safeFloat(part.digitalInflows) + safeFloat(part.digitalSales));
  }

  s.archivedLeftOut = [...leftOut].sort();

  // 10. What the drawer and the digital accounts should hold.
  s.creditExtendedGross = round2(s.creditExtended + s.cnCreditReduction);
  s.cashDrawer = round2(
    s.cashFromSales + s.cashFromCredit + s.cashFromPosCredit + s.cashFromDirCredit - s.cnCashRefund - s.revCashRefund,
  );
  s.digitalReceived = round2(
    s.digitalFromSales +
      s.digitalFromCredit +
      s.digitalFromPosCredit +
      s.digitalFromDirCredit -
      s.cnDigitalRefund -
      s.revDigitalRefund,
  );
  s.cashPlusDigital = round2(s.cashDrawer + s.digitalReceived);
  s.paidCustomers = paying.size;
}
