// A customer's account rebuilt from its records: invoices, their side
// payments, credit notes and the directory's adjustments. The statement
// prints these rows; the running balance ends at the stored balance.

import { round2, safeFloat } from './numbers.js';
import { localDayKey, localDayBounds, isDayText } from './ranges.js';
import { accountCover, settledOnAccount } from './account-cover.js';

/** The local day ("YYYY-MM-DD") of a stored time stamp. */
export const dayOf = (ts) => localDayKey(ts);

const sidePayments = (inv) => (Array.isArray(inv?.sidePayments) ? inv.sidePayments.filter(Boolean) : []);
const sideSum = (inv) => round2(sidePayments(inv).reduce((s, p) => s + safeFloat(p.amount), 0));
export const sidePaymentDay = (p) => dayOf(p?.date || p?.recordedAt);
export const adjustmentDay = (a) => dayOf(a?.paymentDate || a?.date);
const isReversed = (inv) => Boolean(inv?.isReversed) || inv?.status === 'Reversed';

/** Invoice payments are carried by the invoice's side payments already. */
const isInvoicePaymentAdjustment = (a) =>
  a?.source === 'invoice_payment' || (a?.type === 'payment_received' && Boolean(a?.invoiceId));

/** The part of a credit note that lowered the customer's balance. */
function creditNoteCreditPart(cn) {
  if (cn?.settlementSplit) return round2(safeFloat(cn.settlementSplit.credit));
  return cn?.settlement === 'Credit' ? round2(safeFloat(cn.totalPayable)) : 0;
}

function originalCredit(inv) {
  if (inv.originalCreditAdded !== undefined && inv.originalCreditAdded !== null)
    return safeFloat(inv.originalCreditAdded);
  return round2(safeFloat(inv.creditAdded) + sideSum(inv));
}

const inRange = (day, from, to) => Boolean(day) && (!from || day >= from) && (!to || day <= to);

/** Increases and decreases of the balance over the records whose day passes `keep`. */
function accountSums({ invoices, creditNotes, adjustments }, keep) {
  let up = 0;
  let down = 0;
  for (const inv of invoices) {
    if (isReversed(inv)) continue;
    const credit = originalCredit(inv);
    if (keep(dayOf(inv.date)) && credit > 0) up += credit;
    for (const p of sidePayments(inv)) if (keep(sidePaymentDay(p))) down += safeFloat(p.amount);
  }
  for (const a of adjustments) {
    if (!keep(adjustmentDay(a))) continue;
    const n = safeFloat(a.adjustment);
    if (n > 0) up += n;
    else down += -n;
  }
  for (const cn of creditNotes) if (keep(dayOf(cn.date))) down += creditNoteCreditPart(cn);
  return { up: round2(up), down: round2(down) };
}

const KIND_ORDER = { invoice: 0, return: 1, receipt: 2, adjustment: 3 };

// A payment or adjustment carries the day it was for and the time it was
// entered: entered on that day, the time places it; entered later for an
// earlier day, it goes after everything timed on that day.
function dayRowTime(day, entered) {
  const t = isDayText(entered) ? NaN : Date.parse(entered);
  if (Number.isFinite(t) && localDayKey(entered) === day) return t;
  const bounds = localDayBounds(day);
  return bounds ? Date.parse(bounds.hi) - 1 : Date.parse(day);
}

/**
 * @typedef {{invFrom?:string, invTo?:string, payFrom?:string, payTo?:string,
 *   includeAdjustments?:boolean, includeCreditNotes?:boolean}} StatementOptions
 * @typedef {{kind:string, time:number, day?:string, doc:string, method?:string, note?:string,
 *   total?:number, paid?:number, refund?:number, settlement?:string, fromInvoice?:string,
 *   effect:number, balanceAfter:number, chip:string}} StatementRow
 */

/**
 * Rebuilds the account of `customer` from its `invoices` (slim copies) and
 * `creditNotes`. Dates are "YYYY-MM-DD" and each may be empty.
 * @param {StatementOptions} [opts]
 */
export function buildStatement(customer, invoices = [], creditNotes = [], opts = {}) {
  const includeAdj = opts.includeAdjustments !== false;
  const includeCn = opts.includeCreditNotes !== false;
  const { invFrom = '', invTo = '', payFrom = '', payTo = '' } = opts;
  const adjustments = (Array.isArray(customer?.creditAdjustments) ? customer.creditAdjustments : []).filter(
    (a) => a && !isInvoicePaymentAdjustment(a),
  );
  const records = { invoices: invoices.filter(Boolean), creditNotes: creditNotes.filter(Boolean), adjustments };

  const openingDate = [invFrom, payFrom].filter(Boolean).sort()[0] || '';
  let before = { up: 0, down: 0 };
  let opening = 0;
  if (openingDate) {
    before = accountSums(records, (day) => Boolean(day) && day < openingDate);
    opening = Math.max(0, round2(before.up - before.down));
  }
  let carried = 0;
  const all = accountSums(records, (day) => Boolean(day));
  const unexplained = round2(safeFloat(customer?.balance) - (all.up - all.down));
  if (unexplained > 0.009) {
    carried = unexplained;
    opening = Math.max(0, round2((openingDate ? before.up - before.down : 0) + unexplained));
  }

  // Payments on the account settle the oldest invoices first.
  const cover = accountCover(records.invoices, customer?.balance);
  const owedOn = (inv) => (cover.has(Number(inv.id)) ? cover.get(Number(inv.id)).owed : safeFloat(inv.creditAdded));
  const onAccount = (inv) => settledOnAccount(cover.get(Number(inv.id)));

  const payLo = payFrom || invFrom;
  const payHi = payTo || invTo;
  const periodInvoices = records.invoices
    .filter((inv) => inRange(dayOf(inv.date), invFrom, invTo))
    .sort((a, b) => String(b.date).localeCompare(String(a.date)));
  const periodNotes = includeCn ? records.creditNotes.filter((cn) => inRange(dayOf(cn.date), invFrom, invTo)) : [];
  const periodAdj = includeAdj ? adjustments.filter((a) => inRange(adjustmentDay(a), payLo, payHi)) : [];

  const rows = [];
  for (const inv of periodInvoices) {
    const total = round2(safeFloat(inv.totalPayable));
    const paid = Math.max(0, round2(safeFloat(inv.tenderedAmount) - sideSum(inv)));
    // A reversed invoice no longer weighs on the balance (its reversal took its credit back).
    const reversed = isReversed(inv);
    rows.push({
      kind: 'invoice',
      time: Date.parse(inv.date),
      doc: `ZAV-${inv.id}`,
      method: inv.paymentMethod || '',
      total,
      paid,
      effect: reversed ? 0 : round2(total - paid),
      chip: reversed ? 'REVERSED' : inv.status === 'Paid' ? 'PAID' : onAccount(inv) ? 'SETTLED ON ACCOUNT' : 'PENDING',
    });
  }
  if (includeAdj) {
    for (const inv of records.invoices) {
      if (isReversed(inv)) continue;
      for (const p of sidePayments(inv)) {
        const day = sidePaymentDay(p);
        if (!inRange(day, payLo, payHi)) continue;
        rows.push({
          kind: 'receipt',
          time: dayRowTime(day, p.recordedAt),
          day,
          doc: 'RECEIPT',
          method: p.method || 'Cash',
          invoiceId: inv.id,
          note: p.note || '',
          effect: -round2(safeFloat(p.amount)),
          chip: 'PAYMENT',
        });
      }
    }
  }
  for (const cn of periodNotes) {
    const credit = creditNoteCreditPart(cn);
    rows.push({
      kind: 'return',
      time: Date.parse(cn.date),
      doc: 'CN-' + String(cn.id).padStart(6, '0'),
      fromInvoice: cn.originalInvoiceNumber || 'POS',
      settlement: cn.settlement || 'None',
      refund: Math.max(0, round2(safeFloat(cn.totalPayable) - credit)),
      effect: -credit,
      chip: 'RETURN',
    });
  }
  for (const a of periodAdj) {
    const n = round2(safeFloat(a.adjustment));
    rows.push({
      kind: 'adjustment',
      time: dayRowTime(adjustmentDay(a), a.date),
      day: adjustmentDay(a),
      doc: a.invoiceId || 'ADJ',
      method: a.paymentMethod || 'Cash',
      note: a.note || '',
      effect: n,
      chip: n < 0 ? 'PAYMENT' : 'ADJUSTMENT',
    });
  }
  rows.forEach((r, i) => {
    r.order = i;
  });
  // By time, so that every "Balance After" is one the account really had;
  // the kind order only for rows of the same moment.
  rows.sort((a, b) => a.time - b.time || KIND_ORDER[a.kind] - KIND_ORDER[b.kind] || a.order - b.order);

  const hasOpeningRow = Boolean(openingDate) || carried > 0;
  let running = hasOpeningRow ? opening : 0;
  for (const r of rows) {
    running = round2(running + r.effect);
    r.balanceAfter = running;
  }
  const anyDate = Boolean(invFrom || invTo || payFrom || payTo);
  return {
    openingDate,
    opening,
    carried,
    hasOpeningRow,
    showBalanceAfter: Boolean(openingDate) || (!anyDate && includeAdj && includeCn),
    rows,
    closing: running,
    summary: {
      count: periodInvoices.length,
      total: round2(periodInvoices.reduce((s, i) => s + safeFloat(i.totalPayable), 0)),
      paid: round2(periodInvoices.reduce((s, i) => s + safeFloat(i.tenderedAmount), 0)),
      owed: round2(periodInvoices.reduce((s, i) => s + owedOn(i), 0)),
      cnCount: periodNotes.length,
      cnTotal: round2(periodNotes.reduce((s, c) => s + safeFloat(c.totalPayable), 0)),
      listed: rows.filter((r) => r.kind === 'receipt' || r.kind === 'adjustment').length,
    },
  };
}

/**
 * When the customer's balance last reached zero: invoices oldest first,
 * then adjustments oldest first; null when never (or on bad data).
 */
export function lastZeroBalanceDate(customer, invoices = []) {
  try {
    let running = 0;
    let last = null;
    const step = (delta, date) => {
      running = round2(running + delta);
      if (running <= 0.01) {
        running = 0;
        last = date;
      }
    };
    const live = invoices
      .filter((i) => i && !isReversed(i))
      .sort((a, b) => String(a.date).localeCompare(String(b.date)));
    for (const inv of live) step(safeFloat(inv.creditAdded) - sideSum(inv), inv.date);
    const adj = (customer?.creditAdjustments || [])
      .filter(Boolean)
      .sort((a, b) => String(a.date).localeCompare(String(b.date)));
    for (const a of adj) step(safeFloat(a.adjustment), a.date);
    return last;
  } catch {
    return null;
  }
}
