// The order's window: who ordered, its status and invoice, the note, and
// the lines as cartons and loose pieces of the shop's own pack sizes.
import { state } from '../store/state.js';
import { esc, fmtDateTime } from '../lib/text.js';
import { piecesPerCarton, roundQty, round2, safeFloat, formatQtyNumber } from '../lib/numbers.js';
import { invoiceNumber } from '../lib/records.js';
import { byId, say } from '../shell/dom.js';
import { openModal, closeModal } from '../shell/modal.js';
import { localProductOf } from './order-invoice.js';
import { printSelfOrder } from './so-actions.js';
import { findOrder, hasValue, orderNo, soMayWork } from './so-state.js';

const money = (v) => round2(safeFloat(v)).toFixed(2);

function lineRowHtml(item) {
  const product = localProductOf(item, state.productsList);
  const ctn = safeFloat(item?.qty_cartons);
  const pcs = roundQty(safeFloat(item?.qty_pieces) - ctn * (product ? piecesPerCarton(product) : 1));
  return (
    `<tr><td>${esc(item?.product_name ?? '')}</td><td class="num">${esc(formatQtyNumber(ctn))} CTN</td>` +
    `<td class="num">${esc(formatQtyNumber(pcs))} PCS</td><td class="num">${money(item?.line_total)}</td></tr>`
  );
}

const field = (label, valueHtml) => `<div class="so-field"><b>${label}</b> ${valueHtml}</div>`;

/** The markup of order `o`'s window. */
export function orderViewHtml(o, symbol = '') {
  const who = [o.customer_name, o.outlet_name].filter(hasValue).map(String).join(' — ') || '-';
  const rows = (o.self_order_items || []).map(lineRowHtml).join('');
  return `<div class="so-view"><h3>Self Order: ${esc(orderNo(o))}</h3>
${field('Customer:', esc(who))}
${field('Phone:', esc(o.phone || '-'))}
${field('Status:', esc(o.status ?? ''))}
${field('Date:', esc(fmtDateTime(o.created_at)))}
${hasValue(o.pos_invoice_id) ? field('POS Invoice:', esc(invoiceNumber(o.pos_invoice_id))) : ''}
${hasValue(o.note) ? field('Note:', `<span class="so-note">${esc(o.note)}</span>`) : ''}
<div class="bo-table-wrap"><table class="bo-table so-lines"><thead><tr><th>Product</th><th>CTN</th><th>PCS</th><th>Total</th></tr></thead>
<tbody>${rows}</tbody></table></div>
<div class="so-grand">Grand Total: ${esc(symbol)}${money(o.subtotal)}</div>
<div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="so-view-close">Close</button>
${o.status === 'PENDING' ? '<button type="button" class="btn" id="so-view-print">Print &amp; Process</button>' : ''}</div></div>`;
}

/** Opens the window of order `id`. */
export function viewSelfOrder(id) {
  if (!soMayWork()) return false;
  const order = findOrder(id);
  if (!order) {
    say('Order not found.');
    return false;
  }
  openModal(orderViewHtml(order, state.currencySymbol || ''));
  byId('so-view-close')?.addEventListener('click', () => closeModal());
  byId('so-view-print')?.addEventListener('click', () => {
    closeModal();
    printSelfOrder(order.id).catch((err) => console.error('Print & Process failed:', err));
  });
  return true;
}
