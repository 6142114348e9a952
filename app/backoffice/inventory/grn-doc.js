// The goods-received note of a delivery: what came in, from whom, against
// which supplier invoice, at what cost; printed through the shared print path.
import { state } from '../../store/state.js';
import { esc, fmtDateTime, nameText } from '../../lib/text.js';
import { formatCtnPcs, formatMoney, piecesPerCarton, round2, safeFloat } from '../../lib/numbers.js';
import { byId } from '../../shell/dom.js';
import { zavPrintNow } from '../../printing/index.js';

/** The note's markup for a committed delivery and its [{product, entry}] lines. */
export function goodsReceivedNoteHtml(
  delivery,
  lines,
  { title = state.currentBusinessTitle, sym = state.currencySymbol } = {},
) {
  const rows = lines
    .map(
      ({ product, entry }) => `<tr><td>${esc(nameText(product.name))}</td>
      <td>${esc(formatCtnPcs(entry.qtyChange, piecesPerCarton(product)))}</td>
      <td>${esc(entry.expiry || '-')}</td><td class="grn-num">${esc(formatMoney(entry.cost, sym))}</td></tr>`,
    )
    .join('');
  const total = round2(lines.reduce((sum, { entry }) => sum + safeFloat(entry.cost), 0));
  const when = lines[0]?.entry?.date;
  return `<div class="grn-doc">
    <h2>${esc(title || 'ZAV POS')}</h2><h3>GOODS RECEIVED NOTE</h3>
    <p>Supplier: <b>${esc(delivery.supplier)}</b><br>Supplier invoice: ${esc(delivery.invoiceNo || '-')}<br>
    Received: ${esc(fmtDateTime(when))} by ${esc(lines[0]?.entry?.user || '')}</p>
    <table class="grn-lines"><thead><tr><th>Product</th><th>Quantity</th><th>Expiry</th><th>Cost</th></tr></thead>
    <tbody>${rows}</tbody><tfoot><tr><td colspan="3">Total cost</td><td class="grn-num">${esc(formatMoney(total, sym))}</td></tr></tfoot></table>
    <p class="grn-sign">Received by: ____________________</p></div>`;
}

/** Prints the note of a committed delivery. */
export function printGoodsReceivedNote(delivery, lines) {
  const container = byId('printable-invoice');
  if (!container) return;
  container.innerHTML = goodsReceivedNoteHtml(delivery, lines);
  zavPrintNow(container);
}
