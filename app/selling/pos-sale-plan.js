// What a completed sale writes, worked out before anything is written: the
// amounts paid and owed, the stock changes, an edit's stock log entries and
// the invoice record. No DOM: Node tests import it directly.

import { round2, roundQty, safeFloat, formatCtnPcs } from '../lib/numbers.js';
import { computeFreePiecesFromItems, getSaleFreePieces } from '../store/promotions.js';
import {
  linePieces,
  normalizeRecord,
  snapshotLines,
  invoiceCreditState,
  invoiceNumber,
  userShortName,
} from '../lib/records.js';

const DAY_MS = 24 * 60 * 60 * 1000;

export const MSG_NEGATIVE_PAID =
  'Amount paid cannot be negative.\nEnter the amount received now (0 or more), or leave it empty.';

/**
 * Paid now, credit and status. Only "Credit" sales take a typed amount: at
 * most the total; empty is 0. A negative amount is refused.
 * @returns {{ok: true, paid: number, credit: number, status: string}|{ok: false, message: string}}
 */
export function zavSaleAmounts(total, paymentMethod, typedPaid) {
  const bill = round2(total);
  if (paymentMethod !== 'Credit') return { ok: true, paid: bill, credit: 0, status: 'Paid' };
  const typed =
    typedPaid === null || typedPaid === undefined || String(typedPaid).trim() === '' ? 0 : safeFloat(typedPaid);
  if (typed < 0) return { ok: false, message: MSG_NEGATIVE_PAID };
  const paid = round2(Math.min(typed, bill));
  const { creditAdded, status } = invoiceCreditState(bill, paid);
  return { ok: true, paid, credit: creditAdded, status };
}

export const MSG_CASH_SHORT = 'Cash tendered is less than the total to pay.';

/**
 * What the customer handed over for a cash sale and the change due. Empty
 * means the exact amount; less than the total is refused. Other payment
 * methods take no cash at the counter: both null.
 * @returns {{ok: true, tendered: number|null, change: number|null}|{ok: false, message: string}}
 */
export function zavCashChange(total, paymentMethod, typedTendered) {
  if (paymentMethod !== 'Cash') return { ok: true, tendered: null, change: null };
  const bill = round2(total);
  const text = typedTendered === null || typedTendered === undefined ? '' : String(typedTendered).trim();
  if (text === '') return { ok: true, tendered: bill, change: 0 };
  const tendered = round2(safeFloat(text));
  if (tendered < bill) return { ok: false, message: MSG_CASH_SHORT };
  return { ok: true, tendered, change: round2(tendered - bill) };
}

const addTo = (map, id, qty) => {
  if (id === null || id === undefined || id === '') return;
  const key = Number(id);
  map.set(key, roundQty((map.get(key) || 0) + qty));
};

/**
 * Pieces to take out per product ([id, pieces]; negative puts back): the
 * cart's lines and the free pieces they earn now, less what the invoice being
 * edited took (its lines and its free pieces). Changes under 0.001 drop out.
 */
export function zavSaleStockDeltas(cart, originalInvoice, now, options) {
  const map = new Map();
  if (originalInvoice) {
    for (const line of originalInvoice.items || []) addTo(map, line?.product?.id, -linePieces(line));
    for (const f of getSaleFreePieces(originalInvoice, options)) addTo(map, f.productId, -safeFloat(f.qty));
  }
  for (const line of cart || []) addTo(map, line?.product?.id, linePieces(line));
  const free = computeFreePiecesFromItems(cart, now, options);
  for (const f of free) addTo(map, f.productId, safeFloat(f.qty));
  const deltas = [...map.entries()].map(([id, q]) => [id, roundQty(q)]).filter(([, q]) => Math.abs(q) >= 0.001);
  return { deltas, free };
}

/** Stock log entries of an edit: one "ADJUST_EDIT" per product whose stock moves. */
export function zavEditLogEntries(deltas, productsById, invoiceId, { branch, user, now }) {
  const out = [];
  for (const [id, change] of deltas) {
    if (Math.abs(change) <= 0.001) continue;
    const product = productsById.get(Number(id));
    out.push({
      date: now.toISOString(),
      type: 'ADJUST_EDIT',
      product: product ? product.name : `#${id}`,
      productId: Number(id),
      qtyChange: roundQty(-change),
      supplier: 'N/A',
      cost: 0,
      expiry: null,
      note: `Stock adjustment from editing Invoice ${invoiceNumber(invoiceId)}`,
      branch,
      user,
    });
  }
  return out;
}

/** The loss warning's bullets (empty when the sale makes money). */
export function zavLossBullets(totals, symbol) {
  const bullets = [];
  for (const line of totals.lines || []) {
    if (line.taxableRevenue <= line.cost) {
      bullets.push(`• ${line.name} — the net sale value is equal to/lower than the cost price of this product.`);
    }
  }
  if (totals.specialDiscount > 0 && totals.profit <= 0) {
    bullets.push(
      `• Special Discount ${symbol} ${round2(totals.specialDiscount).toFixed(2)} is equal to/higher than ` +
        `the bill profit of ${symbol} ${round2(totals.profitBeforeSpecial).toFixed(2)}.`,
    );
  }
  return bullets;
}

/** The stock refusal of the pre-check and of the commit. */
export function zavStockMessage(name, available, required, ppc) {
  return `STOCK INSUFFICIENT:\n${name}\nAvailable: ${formatCtnPcs(available, ppc)}\nRequired: ${formatCtnPcs(required, ppc)}`;
}

/** Invoice date: an edit keeps its date; a "Supply" for tomorrow is one day on. */
export function zavSaleDate(originalInvoice, saleType, supplyDate, now) {
  if (originalInvoice?.date) return originalInvoice.date;
  if (saleType === 'Supply' && supplyDate === 'tomorrow') return new Date(now.getTime() + DAY_MS).toISOString();
  return now.toISOString();
}

/**
 * The invoice record. `totals` comes from zavApplySpecial(computeTaxTotals()).
 * @param {{cart: object[], totals: object, amounts: {paid:number, credit:number, status:string},
 *   customerId: number|null, paymentMethod: string, tenderedMethod: string, saleType: string,
 *   supplyDate: string, b2c: boolean, cash?: {tendered: number|null, change: number|null}, free: object[], originalInvoice: object|null,
 *   who: {branch:string, businessTitle:string, user:string, role:string}, now: Date}} s
 */
export function zavBuildSaleRecord(s) {
  const { totals, amounts, originalInvoice: old, who, now } = s;
  const record = {
    date: zavSaleDate(old, s.saleType, s.supplyDate, now),
    branch: who.branch,
    businessTitle: who.businessTitle,
    user: who.user,
    userRole: who.role || 'admin',
    userName: userShortName(who.user),
    customerId:
      s.customerId === null || s.customerId === undefined || s.customerId === '' ? null : Number(s.customerId),
    items: snapshotLines(s.cart),
    subtotal: totals.subtotal,
    ltoDiscount: totals.ltoDiscount,
    ctnOffDiscount: totals.ctnOffDiscount,
    ctnOffDeals: totals.ctnOffDeals || {},
    cashDiscount: totals.cashDiscount,
    wholesaleDiscount: totals.wholesaleDiscount,
    wholesalePct: totals.wholesalePct,
    specialDiscount: totals.specialDiscount || 0,
    taxableAmount: totals.taxableAmount,
    taxMode: totals.taxMode,
    taxRate: totals.taxRate,
    taxRatePct: totals.taxRatePct,
    taxGroupId: totals.taxGroupId ?? null,
    taxGroupName: totals.taxGroupName || '',
    taxAmount: totals.taxAmount,
    totalPayable: totals.total,
    tenderedAmount: amounts.paid,
    cashTendered: s.cash ? s.cash.tendered : null,
    changeGiven: s.cash ? s.cash.change : null,
    tenderedMethod: s.tenderedMethod === 'Digital' ? 'Digital' : 'Cash',
    creditAdded: amounts.credit,
    originalCreditAdded: amounts.credit,
    profit: totals.profit,
    paymentMethod: s.paymentMethod,
    saleType: s.saleType === 'Supply' ? 'Supply' : 'Sale at Store',
    priceMode: s.b2c ? 'B2C' : 'NORMAL',
    status: amounts.status,
    isReversed: false,
    freePiecesApplied: s.free || [],
    sidePayments: old ? old.sidePayments || [] : [],
    editedAt: old ? now.toISOString() : null,
    editedBy: old ? who.user : null,
  };
  if (old) {
    if (old.priceMode) record.priceMode = old.priceMode;
    for (const f of ['isSelfOrder', 'selfOrderNumber', 'selfOrderId']) if (old[f] !== undefined) record[f] = old[f];
  }
  return normalizeRecord('invoice', record);
}

/** Lines whose quantity is 0 say nothing on an invoice. */
export function zavLinesWithQty(cart) {
  return (cart || []).filter((l) => l && l.product && linePieces(l) > 0);
}
