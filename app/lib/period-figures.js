// What the dashboard and the Z report show of a period's statistics: the
// same figure under the same name on both, so the two always agree. The
// statistics themselves come from stats-period.js; nothing is added up here
// but the purchases of the stock log.

import { round2, safeFloat, formatMoney } from './numbers.js';
import { dayInRange } from './stats-period.js';

/** Σ of the absolute cost of "ADJUST_ADD" entries whose local day is in [from, to]. */
export function purchasesTotal(logs, from, to) {
  let sum = 0;
  for (const log of logs || []) {
    if (log?.type === 'ADJUST_ADD' && dayInRange(log.date, from, to)) sum = round2(sum + Math.abs(safeFloat(log.cost)));
  }
  return sum;
}

/**
 * The figures of a period, by name, from `stats` (getAlignedPeriodStats)
 * and the period's purchases.
 */
export function periodFigures(stats, purchases = 0) {
  const s = stats;
  const netSales = round2(s.totalSales);
  const revTotal = safeFloat(s.revTotal);
  return {
    // Sales of earlier days reversed in the period come off, like returns.
    grossSales: round2(netSales + s.cnTotal + revTotal),
    cnTotal: s.cnTotal,
    cnCount: s.cnCount,
    revTotal,
    revCount: s.revCount || 0,
    revCashRefund: safeFloat(s.revCashRefund),
    revDigitalRefund: safeFloat(s.revDigitalRefund),
    netSales,
    totalInvoices: s.totalInvoices,
    cashSales: s.cashSales,
    digitalSales: s.digitalSales,
    purchases: round2(purchases),
    discounts: s.totalDiscounts,
    tax: s.totalTax,
    taxIncl: s.taxIncl,
    taxExcl: s.taxExcl,
    profit: s.totalProfit,
    cnProfit: s.cnProfit,
    margin: netSales > 0 ? ((s.totalProfit / netSales) * 100).toFixed(1) : '0',
    creditGiven: s.creditExtendedGross,
    creditExtended: s.creditExtended,
    cnCredit: s.cnCreditReduction,
    creditCollected: s.creditCollected,
    netCredit: Math.max(0, round2(s.creditExtended - s.creditCollected)),
    paidCustomers: s.paidCustomers,
    inflows: s.cashPlusDigital,
    cashDrawer: s.cashDrawer,
    digitalReceived: s.digitalReceived,
    cashFromSales: s.cashFromSales,
    cashFromCredit: s.cashFromCredit,
    cashFromPosCredit: s.cashFromPosCredit,
    cashFromDirCredit: s.cashFromDirCredit,
    cnCashRefund: s.cnCashRefund,
    digitalFromSales: s.digitalFromSales,
    digitalFromCredit: s.digitalFromCredit,
    digitalFromPosCredit: s.digitalFromPosCredit,
    digitalFromDirCredit: s.digitalFromDirCredit,
    cnDigitalRefund: s.cnDigitalRefund,
    archivedLeftOut: s.archivedLeftOut || [],
  };
}

const minus = (v, symbol) => '-' + formatMoney(v, symbol);

/** The dashboard's period figures: element id → its text. */
export function dashboardTexts(f, symbol) {
  const m = (v) => formatMoney(v, symbol);
  return {
    'dash-gross-sales': m(f.grossSales),
    'dash-cn-total': minus(f.cnTotal, symbol),
    'dash-cn-count': String(f.cnCount),
    'dash-net-sales': m(f.netSales),
    'dash-today-profit': m(f.profit),
    'dash-total-purchases': m(f.purchases),
    'dash-total-credit': m(f.creditGiven),
    'dash-credit-ext': m(f.netCredit),
    'dash-credit-coll': m(f.creditCollected),
    'dash-credit-cn': minus(f.cnCredit, symbol),
    'dash-credit-collections-count': `${f.paidCustomers} customer(s) paid`,
    'dash-total-tax': m(f.tax),
    'dash-tax-incl': m(f.taxIncl),
    'dash-tax-excl': m(f.taxExcl),
    'dash-cash-drawer': m(f.inflows),
    'dash-cash-only': m(f.cashDrawer),
    'dash-digital-received': m(f.digitalReceived),
    'dash-cash-from-sales': m(f.cashFromSales),
    'dash-cash-from-credit': m(f.cashFromCredit),
    'dash-cash-pos-credit': m(f.cashFromPosCredit),
    'dash-cash-dir-credit': m(f.cashFromDirCredit),
    'dash-cn-cash-refund': minus(f.cnCashRefund, symbol),
    'dash-digital-from-sales': m(f.digitalFromSales),
    'dash-digital-from-credit': m(f.digitalFromCredit),
    'dash-digital-pos-credit': m(f.digitalFromPosCredit),
    'dash-digital-dir-credit': m(f.digitalFromDirCredit),
    'dash-cn-digital-refund': minus(f.cnDigitalRefund, symbol),
    'dash-rev-total': minus(f.revTotal, symbol),
    'dash-rev-count': String(f.revCount),
    'dash-rev-cash-refund': minus(f.revCashRefund, symbol),
    'dash-rev-digital-refund': minus(f.revDigitalRefund, symbol),
  };
}

/** The five parts of one kind of money in (cash or digital) and its total. */
function moneyInBox(f, kind, symbol) {
  const m = (v) => formatMoney(v, symbol);
  const c = kind === 'cash';
  return [
    ['Cash Sales:', m(c ? f.cashFromSales : f.digitalFromSales)],
    ['Cash Credit Collected:', m(c ? f.cashFromCredit : f.digitalFromCredit)],
    ['POS Partial (Cash):', m(c ? f.cashFromPosCredit : f.digitalFromPosCredit)],
    ['Directory Credit (Cash):', m(c ? f.cashFromDirCredit : f.digitalFromDirCredit)],
    ['CN Cash Refund:', minus(c ? f.cnCashRefund : f.cnDigitalRefund, symbol)],
    ...(f.revCount > 0 ? [['Reversal Cash Refund:', minus(c ? f.revCashRefund : f.revDigitalRefund, symbol)]] : []),
    [c ? 'Total Cash:' : 'Total Digital:', m(c ? f.cashDrawer : f.digitalReceived)],
  ].map(([label, value]) => [c ? label : label.replace('Cash', 'Digital'), value]);
}

/**
 * The Z report's lines: {columns: [{title, lines}], inflows: {total, split,
 * refunds}, cash, digital}, each line [label, value] as printed.
 */
export function zReportSections(f, symbol) {
  const m = (v) => formatMoney(v, symbol);
  return {
    columns: [
      {
        title: '💰 SALES SUMMARY',
        lines: [
          ['Gross Sales:', m(f.grossSales)],
          ['Credit Notes:', `${minus(f.cnTotal, symbol)} (${f.cnCount} CNs)`],
          ...(f.revCount > 0
            ? [['Reversed (Earlier Days):', `${minus(f.revTotal, symbol)} (${f.revCount} invoice(s))`]]
            : []),
          ['Net Sales:', m(f.netSales)],
          ['Total Invoices:', String(f.totalInvoices)],
          ['Cash Sales:', m(f.cashSales)],
          ['Digital Sales:', m(f.digitalSales)],
          ['Period Purchases:', m(f.purchases)],
        ],
      },
      {
        title: '📉 DISCOUNTS, TAX & PROFIT',
        lines: [
          ['Total Discounts:', m(f.discounts)],
          ['Total Tax Collected:', m(f.tax)],
          ['├ Incl Tax:', m(f.taxIncl)],
          ['└ Excl Tax:', m(f.taxExcl)],
          ['Total Profit:', m(f.profit)],
          ['├ CN Profit Reversal:', minus(f.cnProfit, symbol)],
          ['Profit Margin:', `${f.margin}%`],
        ],
      },
      {
        title: '💳 CREDIT SUMMARY',
        lines: [
          ['Credit Extended (Total Given):', m(f.creditGiven)],
          ['├ CN Credit Reduction:', minus(f.cnCredit, symbol)],
          ['Credit Collected:', m(f.creditCollected)],
          ['Net Credit (Extended − Collected − CN):', m(f.netCredit)],
          ['Customers Paid:', `${f.paidCustomers} customer(s)`],
        ],
      },
    ],
    inflows: {
      total: m(f.inflows),
      split: `Cash: ${m(f.cashDrawer)} | Digital: ${m(f.digitalReceived)}`,
      refunds:
        `CN Cash Refund: ${minus(f.cnCashRefund, symbol)} | CN Digital Refund: ${minus(f.cnDigitalRefund, symbol)}` +
        (f.revCount > 0 ? ` | Reversal Refund: ${minus(round2(f.revCashRefund + f.revDigitalRefund), symbol)}` : ''),
    },
    cash: moneyInBox(f, 'cash', symbol),
    digital: moneyInBox(f, 'digital', symbol),
  };
}

/** The note under figures that leave out archived months only partly inside the range; '' when none. */
export function archivedNoteText(leftOut) {
  if (!leftOut || leftOut.length === 0) return '';
  return (
    `Archived ${leftOut.length === 1 ? 'month' : 'months'} left out: ${leftOut.join(', ')} — ` +
    'only partly inside the selected range, and an archived summary cannot be split by day. ' +
    'Choose whole months to include them.'
  );
}
