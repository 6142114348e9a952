// The printed credit note: the invoice frame with the returned lines, the
// amounts shown negative and a "CREDIT NOTE" watermark.

import { state } from '../store/state.js';
import { esc, fmtDateTime } from '../lib/text.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { creditNoteNumber, invoiceNumber } from '../lib/records.js';
import { pricingContext, recordPricingInput } from '../store/pricing.js';
import { documentLines, lineTotals, promoSavings, storedLineAmount } from './doc-lines.js';
import {
  moneyText,
  shopContactLines,
  taxApplies,
  taxLabel,
  headerHtml,
  metaCellHtml,
  customerCellHtml,
  metaTableHtml,
  summaryLineHtml,
  totalsHtml,
  footerHtml,
  nameRowHtml,
  qty,
} from './doc-markup.js';
import { hasSupportContact } from './qr.js';
import { printDocument } from './print-document.js';

const SETTLEMENT_TEXT = {
  Credit: 'Reduce Customer Credit Balance',
  Cash: 'Cash Refund to Customer',
  Digital: 'Digital Refund to Customer',
  None: 'Record Only (No settlement)',
};

function settlementText(cn) {
  const split = cn.settlementSplit;
  if (split && typeof split === 'object') {
    const parts = [
      ['Cash', split.cash],
      ['Digital', split.digital],
      ['Credit', split.credit],
    ]
      .filter(([, v]) => safeFloat(v) > 0)
      .map(([k, v]) => `${k} ${round2(v).toFixed(2)}`);
    if (parts.length > 1) return `Split (${parts.join(' / ')})`;
  }
  return SETTLEMENT_TEXT[cn.settlement] || cn.settlement || 'None';
}

const negative = (money, v) => (round2(v) === 0 ? money(0) : `-${money(Math.abs(v))}`);

/**
 * The credit note markup.
 * @param {{symbol?:string, title?:string, slogan?:string, withQr?:boolean}} [opts]
 */
export function creditNoteHtml(cn, id, customer, opts = {}) {
  const symbol = opts.symbol ?? state.currencySymbol;
  const money = (v) => moneyText(v, symbol);
  // The record keeps no payment method; a cash discount can only have come
  // from a cash or digital return, so that is the context that reproduces it.
  const ctx = pricingContext(
    recordPricingInput(cn, { paymentMethod: safeFloat(cn.cashDiscount) > 0 ? 'Cash' : 'Credit' }),
  );
  const lines = documentLines(cn, ctx, { money });

  const head =
    '<tr><th class="zav-line">Product Description (Returned)</th><th>CTN /<br>CASES</th><th>PCS</th><th>Unit Price</th><th>Reversal Value</th></tr>';
  const body = lines
    .map((l) => {
      const value = storedLineAmount(cn, l.product.id) ?? l.final;
      return (
        `${nameRowHtml(l.name, '', 5)}<tr><td class="mc-desc">${esc(l.name)}</td><td class="num">${qty(l.cartons)}</td><td class="num">${qty(l.pieces)}</td>` +
        `<td class="num">${esc(money(l.unitPrice))}</td><td class="num mc-final">${esc(negative(money, value))}</td></tr>`
      );
    })
    .join('');

  const rows = [
    ['Subtotal:', negative(money, cn.subtotal)],
    ['LTO Promo Savings:', negative(money, promoSavings(cn))],
  ];
  if (safeFloat(cn.ctnOffDiscount) > 0) rows.push(['Carton Deal:', negative(money, cn.ctnOffDiscount)]);
  // Without it the rows of a wholesale customer's return would not add up to the total.
  if (safeFloat(cn.wholesaleDiscount) > 0) {
    rows.push([`Wholesale Disc. (${safeFloat(cn.wholesalePct)}%):`, negative(money, cn.wholesaleDiscount)]);
  }
  rows.push(['Cash Purchase Disc.:', negative(money, cn.cashDiscount)]);
  if (taxApplies(cn)) rows.push([taxLabel(cn), negative(money, cn.taxAmount)]);
  if (safeFloat(cn.specialDiscount) > 0) rows.push(['Special Discount Adjusted:', negative(money, cn.specialDiscount)]);
  rows.push(['Total Reversal:', negative(money, cn.totalPayable), 'mc-negative']);

  const credited = customerCellHtml('CREDITED TO:', customer);
  const fromInvoice = cn.type === 'FROM_INVOICE';
  const details = metaCellHtml('CREDIT NOTE DETAILS:', [
    ['Type:', fromInvoice ? 'From Invoice' : 'Independent'],
    ['Original Invoice:', fromInvoice ? cn.originalInvoiceNumber || invoiceNumber(cn.originalInvoiceId) : null],
    ['Settlement:', settlementText(cn)],
    ['Created By:', cn.createdBy || cn.user || 'System'],
  ]);

  return `<div class="classic-invoice cn-doc">
<div class="cn-watermark" aria-hidden="true">CREDIT NOTE</div>
${headerHtml({
  title: opts.title || cn.businessTitle || state.currentBusinessTitle,
  slogan: opts.slogan ?? state.currentBusinessSlogan,
  contact: shopContactLines(state),
  label: 'CREDIT NOTE',
  labelClass: 'mc-cn-title',
  number: `# ${creditNoteNumber(id)}`,
  date: fmtDateTime(cn.date || cn.createdAt),
})}
${metaTableHtml(credited, details)}
<table class="mc-items-table"><thead>${head}</thead><tbody>${body}</tbody></table>
${summaryLineHtml(lineTotals(lines))}
${totalsHtml(rows)}
<div class="mc-note"><strong>This document is a CREDIT NOTE.</strong> It reverses a previous transaction. Stock has been restored and financial totals adjusted accordingly.</div>
${footerHtml('cn-qrcode', opts.withQr ?? hasSupportContact())}
</div>`;
}

/** Renders the credit note into the print container and prints it. */
export async function printCreditNote(cn, id) {
  if (!cn) return;
  await printDocument(cn.customerId, (customer) => creditNoteHtml(cn, id ?? cn.id, customer), '#cn-qrcode');
}
