// The short WhatsApp texts for an invoice, a credit note and a customer's
// statement. Plain text with WhatsApp's *bold* markers; names go in as they are.

import { round2, safeFloat, formatCtnPcs, piecesPerCarton } from './numbers.js';
import { fmtDate } from './text.js';

const SHARE_RULE = '━'.repeat(15);
const amount = (symbol, n) => `${symbol ?? ''} ${round2(safeFloat(n)).toFixed(2)}`;

function customerText(customer, none) {
  if (!customer) return none;
  const name = String(customer.name ?? '');
  return customer.outletName ? `${name} (${customer.outletName})` : name;
}

/** @param {{customer?:object|null, title:string, symbol:string}} ctx */
export function invoiceShareText(inv, { customer, title, symbol }) {
  const lines = (Array.isArray(inv.items) ? inv.items : []).map((l, i) => {
    const ppc = piecesPerCarton(l.product);
    const pieces = (Number(l.ctn) || 0) * ppc + (Number(l.pcs) || 0);
    return `${i + 1}. ${l.product?.name ?? ''} — ${formatCtnPcs(pieces, ppc)}`;
  });
  return [
    `*INVOICE ZAV-${inv.id}*`,
    SHARE_RULE,
    `🏪 *${title}*`,
    `👤 Customer: ${customerText(customer, 'Walk-in Customer')}`,
    `📅 Date: ${fmtDate(inv.date)}`,
    SHARE_RULE,
    ...lines,
    SHARE_RULE,
    `💰 *Total: ${amount(symbol, inv.totalPayable)}*`,
    `💳 Payment: ${inv.paymentMethod ?? ''}`,
    `📌 Status: ${inv.status || 'Paid'}`,
    SHARE_RULE,
    'Thank you for your business! 🙏',
  ].join('\n');
}

export function creditNoteShareText(cn, { customer, title, symbol }) {
  return [
    `*CREDIT NOTE CN-${String(cn.id).padStart(6, '0')}*`,
    SHARE_RULE,
    `🏪 *${title}*`,
    `👤 Customer: ${customerText(customer, 'Walk-in / Independent')}`,
    `📅 Date: ${fmtDate(cn.date)}`,
    ...(cn.originalInvoiceId
      ? [`🔗 Original Invoice: ${cn.originalInvoiceNumber || `ZAV-${cn.originalInvoiceId}`}`]
      : []),
    SHARE_RULE,
    `↩️ *Reversal Value: -${amount(symbol, cn.totalPayable)}*`,
    `💳 Settlement: ${cn.settlement || 'Record Only'}`,
    SHARE_RULE,
    'This is a reversal document. 📋',
  ].join('\n');
}

/** @param {{name:string, invoiceCount:number, creditNotes:object[], title:string, symbol:string, today:Date|string}} ctx */
export function statementShareText(customer, { name, invoiceCount, creditNotes = [], title, symbol, today }) {
  const cnTotal = creditNotes.reduce((s, c) => s + safeFloat(c?.totalPayable), 0);
  return [
    '*ACCOUNT STATEMENT*',
    SHARE_RULE,
    `🏪 *${title}*`,
    `👤 Customer: ${name}`,
    ...(customer.outletName ? [`🏬 Outlet: ${customer.outletName}`] : []),
    `📅 Generated: ${fmtDate(today)}`,
    SHARE_RULE,
    '📊 *Summary:*',
    `• Total Trades: ${amount(symbol, customer.totalTrades)}`,
    `• Total Invoices: ${invoiceCount}`,
    ...(creditNotes.length ? [`• Credit Notes: ${creditNotes.length} (-${amount(symbol, cnTotal)})`] : []),
    SHARE_RULE,
    `💰 *Outstanding Balance: ${amount(symbol, customer.balance)}*`,
    ...(safeFloat(customer.creditLimit) > 0 ? [`🛡️ Credit Limit: ${amount(symbol, customer.creditLimit)}`] : []),
    SHARE_RULE,
    'Please review your account. Thank you! 🙏',
  ].join('\n');
}

/** The one-line texts sent when the full text could not be built. */
export const shortInvoiceText = (inv, title, symbol) =>
  `Invoice ZAV-${inv.id} | ${title} | Total: ${amount(symbol, inv.totalPayable)}`;
export const shortCreditNoteText = (cn, title, symbol) =>
  `Credit Note CN-${String(cn.id).padStart(6, '0')} | ${title} | Reversal: -${amount(symbol, cn.totalPayable)}`;
export const shortStatementText = (c, name, title, symbol) =>
  `Account Statement for ${name} | ${title} | Balance: ${amount(symbol, c.balance)}`;

/** The click-to-chat address: no recipient, only the text. */
export function whatsAppUrl(text, host = 'https://wa.me') {
  return `${String(host).replace(/\/+$/, '')}/?text=${encodeURIComponent(text)}`;
}
