// A return against an invoice, worked out before anything is written: what
// each line has left, what the customer paid for it, the refund split, the
// commit plan and the credit note record. No DOM: Node tests import it.

import { computeTaxTotals, recordPricingInput, zavCnSpecial } from '../../store/pricing.js';
import { computeFreePiecesFromItems } from '../../store/promotions.js';
import { round2, roundQty, safeFloat, piecesPerCarton } from '../../lib/numbers.js';
import { invoiceNumber, linePieces, normalizeRecord, userShortName } from '../../lib/records.js';
import { invoicePaid, refundRefusal } from '../../lib/invoice-money.js';

/** @typedef {{product: object, ctn: number, pcs: number}} Line */

const nonNeg = (v) => Math.max(0, round2(v));

/** How the invoice was paid: at the POS, by side payments, and what is still owed. */
export function paymentBreakdown(invoice) {
  const total = round2(safeFloat(invoice?.totalPayable));
  const paid = invoicePaid(invoice);
  const totalPaid = round2(paid.atTill + paid.sideTotal);
  return {
    total,
    isCredit: invoice?.paymentMethod === 'Credit',
    paymentMethod: invoice?.paymentMethod || 'Cash',
    tenderMethod: invoice?.tenderedMethod || 'Cash',
    side: paid.side,
    sideTotal: paid.sideTotal,
    paidAtPos: paid.atTill,
    totalPaid,
    remaining: nonNeg(total - totalPaid),
  };
}

/** The invoice total less the totals of its earlier credit notes, not below 0. */
export function invoiceRemainingValue(invoice, notes) {
  const done = (notes || []).reduce((s, n) => s + safeFloat(n?.totalPayable), 0);
  return nonNeg(safeFloat(invoice?.totalPayable) - done);
}

/**
 * The lines still returnable: per invoice line its pieces sold, credited
 * (per product key, over the earlier notes) and remaining. Lines with
 * nothing left are left out.
 */
export function offeredLines(invoice, credited) {
  const out = [];
  (invoice?.items || []).forEach((line, index) => {
    if (!line || !line.product) return;
    const original = linePieces(line);
    const done = safeFloat(credited.get(Number(line.product.id)));
    const remaining = round2(original - done);
    if (remaining > 0) out.push({ index, line, product: line.product, original, credited: done, remaining });
  });
  return out;
}

/**
 * Returned lines from the typed pieces (same order as `offered`): above the
 * remaining is cut to it, 0 or less leaves the line out.
 * @returns {Line[]}
 */
export function returnedLines(offered, typed) {
  const out = [];
  offered.forEach((o, i) => {
    let qty = safeFloat(typed[i]);
    if (qty > o.remaining) qty = o.remaining;
    if (qty <= 0) return;
    const ppc = piecesPerCarton(o.product);
    const ctn = Math.floor(qty / ppc);
    out.push({ product: o.product, ctn, pcs: round2(qty - ctn * ppc) });
  });
  return out;
}

const SUMS = [
  ['subtotal', 'subtotal'],
  ['cashDiscount', 'cashDiscount'],
  ['ltoDiscount', 'ltoDiscount'],
  ['ctnOffDiscount', 'ctnOffDiscount'],
  ['wholesaleDiscount', 'wholesaleDiscount'],
  ['taxableAmount', 'taxableAmount'],
  ['taxAmount', 'taxAmount'],
  ['profit', 'profit'],
];

/**
 * The return's totals at the average price the invoice charged per piece of
 * each product: the invoice's lines of that product priced together in the
 * invoice's own context, times the share returned.
 */
export function zavProportionalCnTotals(invoice, lines) {
  const price = (items) => computeTaxTotals(recordPricingInput(invoice, { items }));
  const byProduct = new Map();
  for (const l of invoice?.items || []) {
    if (!l || !l.product) continue;
    const k = Number(l.product.id);
    if (!byProduct.has(k)) byProduct.set(k, []);
    byProduct.get(k).push(l);
  }
  const sums = Object.fromEntries(SUMS.map(([k]) => [k, 0]));
  const lineAmounts = {};
  const engineLines = [];
  for (const ret of lines || []) {
    const returned = linePieces(ret);
    if (returned <= 0) continue;
    const key = Number(ret.product.id);
    let basis = byProduct.get(key) || [];
    const sold = basis.reduce((s, l) => s + linePieces(l), 0);
    let factor = Math.min(1, returned / sold);
    if (!basis.length || sold <= 0) {
      basis = [ret];
      factor = 1;
    }
    const t = price(basis);
    for (const [k, src] of SUMS) sums[k] = round2(sums[k] + round2(t[src] * factor));
    const a = lineAmounts[key] || { lineBase: 0, totalLineDiscount: 0, lineTaxAmt: 0, finalLineAmount: 0 };
    a.lineBase = round2(a.lineBase + t.subtotal * factor);
    a.totalLineDiscount = round2(a.totalLineDiscount + (t.cashDiscount + t.ltoDiscount + t.wholesaleDiscount) * factor);
    a.lineTaxAmt = round2(a.lineTaxAmt + t.taxAmount * factor);
    a.finalLineAmount = round2(a.finalLineAmount + (t.taxableAmount + t.taxAmount) * factor);
    lineAmounts[key] = a;
    for (const el of t.lines) {
      engineLines.push({
        name: el.name,
        taxableRevenue: round2(el.taxableRevenue * factor),
        cost: round2(el.cost * factor),
      });
    }
  }
  const empty = price([]);
  return {
    ...sums,
    taxMode: empty.taxMode,
    taxRate: empty.taxRate,
    taxRatePct: empty.taxRatePct,
    taxGroupId: empty.taxGroupId,
    taxGroupName: empty.taxGroupName,
    wholesalePct: empty.wholesalePct,
    total: round2(sums.taxableAmount + sums.taxAmount),
    lineAmounts,
    lines: engineLines,
  };
}

/** Caps the return's value at what is left of the invoice; the excess counts as special discount. */
export function zavCapCnToInvoice(totals, remainingValue) {
  if (remainingValue === null || remainingValue === undefined) return { totals, capped: false };
  const r = nonNeg(remainingValue);
  if (totals.total <= r + 0.005) return { totals, capped: false };
  const excess = round2(totals.total - r);
  return {
    totals: {
      ...totals,
      specialDiscount: round2(safeFloat(totals.specialDiscount) + excess),
      profit: round2(totals.profit - excess),
      total: r,
    },
    capped: true,
  };
}

/** Prices a return in full: engine, special discount share, cap. */
export function priceReturn(invoice, lines, remainingValue) {
  const base = zavCnSpecial(zavProportionalCnTotals(invoice, lines), invoice);
  return zavCapCnToInvoice(base, remainingValue);
}

/**
 * What a return may settle: `owed` the customer's balance (0 without one),
 * `refundLeft` what may still be refunded in cash or digitally (no limit
 * when absent). What neither can take stays unsettled.
 * @typedef {{owed: number, refundLeft?: number, invoiceNo?: string}} SplitLimits
 */

const refundCap = (limits) => (Number.isFinite(limits?.refundLeft) ? Math.max(0, limits.refundLeft) : Infinity);

/** The part of `value` that no refund and no credit reduction may take. */
function unsettledAllowed(value, limits) {
  return Math.max(0, round2(value - refundCap(limits) - Math.max(0, safeFloat(limits?.owed))));
}

/** The running check of the split: what is allocated, what is left, the error line, whether it may save. */
export function cnSplitCheck(value, split, limits, symbol = '') {
  const owed = safeFloat(limits?.owed);
  const cash = safeFloat(split.cash);
  const digital = safeFloat(split.digital);
  const credit = safeFloat(split.credit);
  const allocated = round2(cash + digital + credit);
  const remaining = round2(value - allocated);
  const open = unsettledAllowed(value, limits);
  const s = (v) => `${symbol} ${round2(v).toFixed(2)}`.trim();
  const refund = refundRefusal(cash + digital, refundCap(limits), symbol, limits?.invoiceNo);
  let error = '';
  if (credit > owed + 0.009) {
    error = `🚫 Credit Reduce (${s(credit)}) is higher than the customer's outstanding credit (${s(owed)}). Credit settlement is not allowed — use Cash/Digital or reduce the Credit amount.`;
  } else if (refund) {
    error = refund;
  } else if (remaining < -0.01) {
    error = `⚠️ Over-allocated by ${s(-remaining)}. Reduce amounts.`;
  } else if (remaining > open + 0.01 && allocated > 0) {
    error = `⚠️ ${s(remaining - open)} still unallocated.`;
  }
  // The limits are warned of here and refused by the save, which reads them fresh.
  const ok = value > 0 && remaining >= -0.01 && remaining <= open + 0.01;
  return { allocated, remaining, error, ok };
}

/**
 * The refund split that follows how the invoice was paid, kept within
 * `limits` so that the save accepts it: credit beyond the balance goes to
 * refunds, refunds beyond what was paid go to credit, and what neither takes
 * stays unsettled. `hasCustomer` false moves the credit part to cash.
 * {message} when it cannot be made.
 */
export function cnSmartSplitAmounts(breakdown, value, hasCustomer, limits = { owed: Infinity }) {
  if (!breakdown) return { message: 'No invoice payment data available.' };
  if (!(value > 0)) return { message: 'Credit Note value is zero.' };
  if (!(breakdown.total > 0)) return { message: 'Original invoice total is zero.' };
  let cash = 0;
  let digital = 0;
  let credit = 0;
  if (!breakdown.isCredit) {
    if (breakdown.paymentMethod === 'Cash') cash = value;
    else digital = value;
  } else {
    credit = round2((value * breakdown.remaining) / breakdown.total);
    const paid = round2(value - credit);
    let cashPaid = breakdown.tenderMethod === 'Cash' ? breakdown.paidAtPos : 0;
    for (const p of breakdown.side) if (p.method === 'Cash') cashPaid += safeFloat(p.amount);
    const digitalPaid = Math.max(0, breakdown.totalPaid - cashPaid);
    if (cashPaid + digitalPaid > 0) {
      cash = round2((paid * cashPaid) / (cashPaid + digitalPaid));
      digital = round2(paid - cash);
    } else {
      cash = paid;
    }
  }
  cash = Math.max(0, cash);
  digital = Math.max(0, digital);
  credit = Math.max(0, credit);
  const diff = round2(value - (cash + digital + credit));
  if (Math.abs(diff) > 0.01) {
    if (cash > 0) cash = round2(cash + diff);
    else if (digital > 0) digital = round2(digital + diff);
    else credit = round2(credit + diff);
  }
  if (!hasCustomer) {
    cash = round2(cash + credit);
    credit = 0;
  }
  const owed = Number.isFinite(limits?.owed) ? Math.max(0, limits.owed) : Infinity;
  return fitSplit({ cash, digital, credit }, hasCustomer ? owed : 0, refundCap(limits));
}

// Moves what a part cannot take to the other; what neither takes is left out.
function fitSplit({ cash, digital, credit }, creditMax, refundMax) {
  let over = Math.max(0, round2(credit - creditMax));
  credit = round2(credit - over);
  const wanted = round2(cash + digital + over);
  const refund = Math.min(wanted, refundMax);
  if (wanted > 0 && refund < wanted) {
    // Shrink both kinds alike, so the refund still follows how the invoice was paid.
    const base = cash + digital > 0 ? cash + digital : 1;
    const c = cash + digital > 0 ? round2((refund * cash) / base) : refund;
    cash = c;
    digital = round2(refund - c);
    over = round2(wanted - refund);
    credit = round2(credit + Math.min(over, Math.max(0, creditMax - credit)));
  } else {
    cash = round2(cash + over);
  }
  return { cash: Math.max(0, round2(cash)), digital: Math.max(0, round2(digital)), credit: Math.max(0, credit) };
}

/** "None", "Credit", "Cash", "Digital" or "Split" from the three amounts. */
export function settlementOf({ cash, digital, credit }) {
  const parts = [
    ['Cash', cash],
    ['Digital', digital],
    ['Credit', credit],
  ].filter(([, v]) => v > 0);
  if (round2(cash + digital + credit) <= 0 || !parts.length) return 'None';
  return parts.length === 1 ? parts[0][0] : 'Split';
}

const hasId = (id) => id !== null && id !== undefined && id !== '';

/**
 * The commit plan: one logged addition per returned line, the free pieces
 * the returned quantities earned on the invoice's date (not logged), the
 * balance reduction, and the caps (pieces per product, refund) the commit
 * checks again.
 */
export function returnPlan(invoice, lines, offered, number, split, options) {
  const stockAdds = lines.map((l) => ({ productId: l.product.id, ctn: l.ctn, pcs: l.pcs, log: true }));
  const free = computeFreePiecesFromItems(lines, invoice.date, options);
  for (const f of free) stockAdds.push({ productId: f.productId, qty: f.qty, log: false });
  const sold = {};
  const names = {};
  for (const l of invoice.items || []) {
    if (!l?.product) continue;
    const k = Number(l.product.id);
    sold[k] = roundQty((sold[k] || 0) + linePieces(l));
    names[k] = l.product.name;
  }
  const returning = {};
  for (const l of lines) {
    const k = Number(l.product.id);
    returning[k] = roundQty((returning[k] || 0) + linePieces(l));
  }
  const credit = hasId(invoice.customerId) && split.credit > 0;
  return {
    plan: {
      stockAdds,
      logNote: `Credit Note ${number} from Invoice ${invoiceNumber(invoice.id)}`,
      customerId: credit ? Number(invoice.customerId) : null,
      creditReduce: credit ? split.credit : 0,
      invoiceCap: { invoiceId: invoice.id, sold, returning, names, refund: round2(split.cash + split.digital) },
    },
    free,
  };
}

/** The credit note record of a return; `who` = {branch, businessTitle, user, role}. */
export function returnRecord(invoice, lines, totals, split, free, who, now) {
  const set = (field) => (invoice[field] !== undefined && invoice[field] !== null ? invoice[field] : totals[field]);
  return normalizeRecord('creditNote', {
    date: now.toISOString(),
    createdAt: now.toISOString(),
    branch: who.branch,
    businessTitle: who.businessTitle,
    user: who.user,
    createdBy: who.user,
    userRole: who.role || 'admin',
    userName: userShortName(who.user),
    customerId: hasId(invoice.customerId) ? Number(invoice.customerId) : null,
    originalInvoiceId: invoice.id,
    originalInvoiceNumber: invoiceNumber(invoice.id),
    originalInvoiceDate: invoice.date || null,
    type: 'FROM_INVOICE',
    priceMode: invoice.priceMode === 'B2C' ? 'B2C' : 'NORMAL',
    items: lines.map((l) => ({ product: l.product, ctn: l.ctn, pcs: l.pcs })),
    lineAmounts: totals.lineAmounts,
    subtotal: totals.subtotal,
    ltoDiscount: totals.ltoDiscount,
    ctnOffDiscount: totals.ctnOffDiscount,
    cashDiscount: totals.cashDiscount,
    wholesaleDiscount: totals.wholesaleDiscount,
    wholesalePct: totals.wholesalePct,
    taxableAmount: totals.taxableAmount,
    taxAmount: totals.taxAmount,
    profit: totals.profit,
    taxMode: set('taxMode'),
    taxRate: set('taxRate'),
    taxRatePct: set('taxRatePct'),
    taxGroupId: set('taxGroupId'),
    taxGroupName: set('taxGroupName'),
    totalPayable: totals.total,
    specialDiscount: safeFloat(totals.specialDiscount),
    settlement: settlementOf(split),
    settlementSplit: { cash: split.cash, digital: split.digital, credit: split.credit },
    freePiecesApplied: free,
    note: `Credit Note from Invoice ${invoiceNumber(invoice.id)}`,
  });
}
