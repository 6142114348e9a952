// Print & Process: a pending order becomes a paid cash invoice exactly once,
// then its cloud status becomes "PREPARING". The invoice is looked for
// first (here and again inside the commit), so a press after a failed cloud
// update, a second press, or a second window never makes a second one.
import { state } from '../store/state.js';
import { formatCtnPcs, piecesPerCarton, round2, safeFloat } from '../lib/numbers.js';
import { invoiceNumber, WALK_IN } from '../lib/records.js';
import { dbTx } from '../store/db.js';
import { getCurrentUserDisplay, getCurrentUserRole, getCurrentUserName } from '../auth/session.js';
import { say } from '../shell/dom.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { showRedWarning } from '../shell/confirm.js';
import { playSound } from '../shell/sound.js';
import { zavCommitSale, zavAfterSaleCommit } from '../selling/index.js';
import { refreshAllData } from '../backoffice/settings/index.js';
import { orderCart, orderSalePlan, shortLine, fitToStock, linePiecesOf } from './order-invoice.js';
import { patchOrder, statusFields } from './so-cloud.js';
import { findOrder, hasValue, invoiceOf, oneAtATime, orderNo, soMayWork } from './so-state.js';

const who = () => ({
  branch: state.currentBranch,
  businessTitle: state.currentBusinessTitle,
  user: getCurrentUserDisplay(),
  role: getCurrentUserRole(),
});

async function orderCustomer(order) {
  if (!hasValue(order.customer_id)) return null;
  const id = Number(order.customer_id);
  const cached = (state.customersList || []).find((c) => c && Number(c.id) === id);
  return cached || (await dbTx('customers', 'readonly', (s) => s.get(id))) || null;
}

// Refused before anything is written: tell the user and stop.
function refuse(message) {
  hideLoader();
  say(message);
  return null;
}

function stockQuestion(line) {
  const p = piecesPerCarton(line.product);
  return (
    `⚠️ STOCK INSUFFICIENT!\nProduct: ${line.product.name}\nRequired: ${formatCtnPcs(linePiecesOf(line), p)}` +
    `\nAvailable: ${formatCtnPcs(safeFloat(line.product.stock), p)}\n\nAdjust quantity to match available stock?`
  );
}

/** The cart cut to stock where the user agrees; null when a cut was declined. */
async function fitCart(cart) {
  for (let i = shortLine(cart); i >= 0; i = shortLine(cart, i + 1)) {
    hideLoader();
    playSound('error');
    if (!(await showRedWarning(stockQuestion(cart[i])))) return null;
    cart[i] = fitToStock(cart[i]);
    showLoader('Converting Self Order to Invoice...');
  }
  return cart.filter((l) => l.ctn > 0 || l.pcs > 0);
}

/** Writes "PREPARING" and the invoice onto the order; a failure says the invoice is kept. */
async function markPreparing(order, key) {
  const no = invoiceNumber(key);
  try {
    await patchOrder(order.id, {
      ...statusFields('PREPARING', getCurrentUserName()),
      pos_invoice_id: Number(key),
      pos_invoice_number: no,
      payment_method: 'Cash',
    });
  } catch (err) {
    throw new Error(
      `Invoice ${no} is saved, but the order could not be marked in the cloud store (${err.message}). ` +
        'Press Print & Process again to finish; no second invoice is made.',
    );
  }
  order.status = 'PREPARING';
  order.pos_invoice_id = Number(key);
}

function reversedRefusal(sale) {
  return new Error(`Invoice ${invoiceNumber(sale.id)} made from this order was reversed. Cancel the order instead.`);
}

function announce(order, sale, customer) {
  hideLoader();
  playSound('success');
  const name = customer?.name || order.customer_name || WALK_IN;
  say(
    `✅ Self Order ${orderNo(order)} converted to Invoice!\n\nInvoice #: ${invoiceNumber(sale.id)}\nCustomer: ${name}` +
      `\nTotal: ${state.currencySymbol || ''} ${round2(safeFloat(sale.totalPayable)).toFixed(2)}\nPayment: CASH (Paid)` +
      '\n\n📦 Stock decreased\n📈 Sales increased\n💰 Profit recorded\n💵 Cash inflow recorded\n👤 Customer trades updated',
  );
}

async function convertOnce(order) {
  showLoader('Converting Self Order to Invoice...');
  const made = await invoiceOf(order);
  if (made) {
    if (made.isReversed) throw reversedRefusal(made);
    await markPreparing(order, made.id);
    announce(order, made, await orderCustomer(order));
    return made.id;
  }
  await refreshAllData();
  if (!(order.self_order_items || []).length) return refuse('No items in this order.');
  const { cart, missing } = orderCart(order, state.productsList);
  if (!cart) return refuse(`Product "${missing}" not found in POS. Sync products first.`);
  const lines = await fitCart(cart);
  if (!lines) return null;
  if (!lines.length) return refuse('No items in this order.');
  const customer = await orderCustomer(order);
  const plan = orderSalePlan(order, lines, customer, { who: who(), now: new Date() });
  const result = await zavCommitSale(plan);
  if (result.existing && result.saleRecord.isReversed) throw reversedRefusal(result.saleRecord);
  if (!result.existing) {
    zavAfterSaleCommit(result);
    for (const p of result.prods) if (safeFloat(p.stock) <= safeFloat(p.minStock ?? 5)) playSound('lowstock');
  }
  await markPreparing(order, result.saleId);
  announce(order, result.saleRecord, customer);
  return result.saleId;
}

/**
 * Makes the invoice of pending order `id`; resolves with its key, or null
 * when nothing was made (refused, declined, failed, or already running).
 */
export async function convertSelfOrderToInvoice(id) {
  if (!soMayWork()) return null;
  const order = findOrder(id);
  if (!order) return refuse('Order not found.');
  if (order.status !== 'PENDING') return refuse('Order already processed.');
  if (hasValue(order.pos_invoice_id)) {
    say(`Already converted to Invoice ${invoiceNumber(order.pos_invoice_id)}`);
    return Number(order.pos_invoice_id);
  }
  return oneAtATime(order.id, async () => {
    try {
      return await convertOnce(order);
    } catch (err) {
      console.error('Self order conversion failed:', err);
      hideLoader();
      playSound('error');
      say(`Failed: ${err?.message || err}`);
      return null;
    }
  });
}
