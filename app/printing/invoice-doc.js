// The printed invoice: the stored sale rendered into the print container,
// every line with its amount, discounts, tax and final amount.

import { state } from '../store/state.js';
import { esc, fmtDateTime } from '../lib/text.js';
import { round2, safeFloat } from '../lib/numbers.js';
import { isSlimmed, invoiceNumber } from '../lib/records.js';
import { pricingContext, recordPricingInput } from '../store/pricing.js';
import { say } from '../shell/dom.js';
import { documentLines, freePiecesGiven, lineTotals, promoSavings } from './doc-lines.js';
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

// Shown whenever an action needs the lines of a slimmed invoice.
const SLIM_MSG =
  'This invoice is settled history. Its item details were removed to save space (the customer balance was zero), so it cannot be reprinted, edited, reversed or used for a credit note.\nTotals and payments are unchanged.';

/** The message for an action that needs the lines of a slimmed invoice. */
export function slimMessage() {
  return SLIM_MSG;
}

function itemsTableHtml(lines, money) {
  const withFoc = lines.some((l) => l.foc > 0);
  const head =
    `<tr><th class="zav-line">Product Description</th><th>CTN /<br>CASES</th><th>PCS</th><th>Unit Price</th>` +
    `${withFoc ? '<th>FOC</th>' : ''}<th>Amount<br><small>(Excl. Disc. &amp; Taxes)</small></th>` +
    `<th>Total<br>Discounts</th><th>Tax</th><th>Final Amount<br><small>(Incl. Disc. &amp; Taxes)</small></th></tr>`;
  const cols = withFoc ? 9 : 8;
  const rows = lines
    .map((l) => {
      const notes = [l.freeNote, l.dealNote]
        .filter(Boolean)
        .map((n) => `<div class="mc-line-note">${esc(n)}</div>`)
        .join('');
      return (
        `${nameRowHtml(l.name, notes, cols)}<tr><td class="mc-desc">${esc(l.name)}${notes}</td><td class="num">${qty(l.cartons)}</td><td class="num">${qty(l.pieces)}</td>` +
        `<td class="num">${esc(money(l.unitPrice))}</td>${withFoc ? `<td class="num">${l.foc > 0 ? qty(l.foc) : '-'}</td>` : ''}` +
        `<td class="num">${esc(money(l.amount))}</td><td class="num">${esc(money(l.discounts))}</td>` +
        `<td class="num">${esc(money(l.tax))}</td><td class="num mc-final">${esc(money(l.final))}</td></tr>`
      );
    })
    .join('');
  return `<table class="mc-items-table"><thead>${head}</thead><tbody>${rows}</tbody></table>`;
}

function paymentRows(sale, customer, money) {
  const rows = [
    ['Payment Method:', sale.paymentMethod || 'Cash'],
    ['Sale Type:', sale.saleType || 'Sale at Store'],
    ['Status:', sale.status || 'Paid'],
  ];
  if (sale.paymentMethod === 'Credit') {
    // The tendered amount grows with every later payment; the till only took the rest.
    const later = round2(
      (Array.isArray(sale.sidePayments) ? sale.sidePayments : []).reduce((a, p) => a + safeFloat(p?.amount), 0),
    );
    rows.push(['Paid at Till:', money(Math.max(0, round2(safeFloat(sale.tenderedAmount) - later)))]);
    if (later > 0) rows.push(['Paid Later:', money(later)]);
    rows.push(['Credit on this Invoice:', money(sale.creditAdded)]);
  }
  if ((sale.paymentMethod || 'Cash') === 'Cash') {
    // Sales before the till took the tendered cash were paid exactly.
    const tendered = sale.cashTendered ?? sale.totalPayable;
    rows.push(['Cash tendered:', money(tendered)]);
    rows.push([
      'Change:',
      money(sale.changeGiven ?? Math.max(0, round2(safeFloat(tendered) - safeFloat(sale.totalPayable)))),
    ]);
  }
  rows.push(['Total Outstanding Credit:', money(customer.walkIn ? 0 : customer.balance)]);
  rows.push(['Cashier:', sale.user || sale.userName || '-']);
  return rows;
}

/**
 * The invoice markup.
 * @param {object} sale stored invoice
 * @param {object} customer customer record or the walk-in stand-in
 * @param {{symbol?:string, title?:string, slogan?:string, note?:string, withQr?:boolean}} [opts]
 */
export function invoiceHtml(sale, id, customer, opts = {}) {
  const symbol = opts.symbol ?? state.currencySymbol;
  const money = (v) => moneyText(v, symbol);
  const ctx = pricingContext(recordPricingInput(sale));
  const lines = documentLines(sale, ctx, { money });
  const given = freePiecesGiven(sale, ctx);
  const totals = lineTotals(lines, given);

  const gross = round2(lines.reduce((a, l) => a + l.amount, 0));
  const rows = [
    ['Subtotal:', money(sale.subtotal ?? gross)],
    ['LTO Promo Savings:', money(promoSavings(sale))],
  ];
  if (safeFloat(sale.ctnOffDiscount) > 0) rows.push(['Carton Deal:', money(sale.ctnOffDiscount)]);
  rows.push([`Wholesale Disc. (${safeFloat(sale.wholesalePct)}%):`, money(sale.wholesaleDiscount)]);
  rows.push(['Cash Purchase Disc.:', money(sale.cashDiscount)]);
  if (taxApplies(sale)) rows.push([taxLabel(sale), money(sale.taxAmount)]);
  if (safeFloat(sale.specialDiscount) > 0) rows.push(['Special Discount:', money(sale.specialDiscount)]);
  rows.push(['Total To Pay:', money(sale.totalPayable)]);

  const billed = customerCellHtml('BILLED TO:', customer);
  const details = metaCellHtml('PAYMENT &amp; SALE DETAILS:', paymentRows(sale, customer, money));
  const note = opts.note ?? state.defaultInvoiceNote ?? '';

  return `<div class="classic-invoice">
${headerHtml({
  title: opts.title || sale.businessTitle || state.currentBusinessTitle,
  slogan: opts.slogan ?? state.currentBusinessSlogan,
  contact: shopContactLines(state),
  label: 'INVOICE',
  number: `# ${invoiceNumber(id)}`,
  date: fmtDateTime(sale.date),
})}
${metaTableHtml(billed, details)}
${itemsTableHtml(lines, money)}
${summaryLineHtml(totals, given)}
${totalsHtml(rows)}
${note ? `<div class="mc-note">${esc(note)}</div>` : ''}
${footerHtml('qrcode', opts.withQr ?? hasSupportContact())}
</div>`;
}

/** Renders the stored sale into the print container and prints it; a slimmed sale is refused. */
export async function printInvoice(sale, id) {
  if (!sale) return;
  if (isSlimmed(sale)) {
    say(slimMessage());
    return;
  }
  await printDocument(sale.customerId, (customer) => invoiceHtml(sale, id ?? sale.id, customer), '#qrcode');
}
