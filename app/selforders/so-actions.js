// The row actions after conversion: print and reprint the invoice, cancel
// (reversing an invoice made from the order through the register's one
// reverse) and Mark Completed. Each checks the signed-in role itself.
import { state } from '../store/state.js';
import { invoiceNumber } from '../lib/records.js';
import { getCurrentUserDisplay, getCurrentUserName } from '../auth/session.js';
import { say } from '../shell/dom.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { showRedWarning } from '../shell/confirm.js';
import { playSound } from '../shell/sound.js';
import { printInvoice } from '../printing/index.js';
import { zavAfterSaleCommit } from '../selling/index.js';
import { zavReverseInvoiceCommit } from '../registers/index.js';
import { patchOrder, statusFields } from './so-cloud.js';
import { convertSelfOrderToInvoice } from './so-convert.js';
import { loadSelfOrders } from './so-list.js';
import { findOrder, hasValue, invoiceOf, oneAtATime, orderNo, readInvoice, soMayWork } from './so-state.js';

const OPEN = new Set(['PENDING', 'PREPARING']);

function orderOrSay(id) {
  const order = findOrder(id);
  if (!order) say('Order not found.');
  return order;
}

/** Print & Process: converts a pending order, then prints its invoice; an invoiced order prints it again. */
export async function printSelfOrder(id) {
  if (!soMayWork()) return false;
  const order = orderOrSay(id);
  if (!order) return false;
  let key = hasValue(order.pos_invoice_id) ? Number(order.pos_invoice_id) : null;
  if (key === null) {
    key = await convertSelfOrderToInvoice(id);
    if (key === null) return false;
    await loadSelfOrders();
  }
  const sale = await readInvoice(key);
  if (!sale) {
    say(`Invoice ${invoiceNumber(key)} not found.`);
    return false;
  }
  await printInvoice(sale, key);
  return true;
}

/** Prints the invoice of an invoiced order again. */
export async function reprintSelfOrderInvoice(id) {
  if (!soMayWork()) return false;
  const order = orderOrSay(id);
  if (!order) return false;
  if (!hasValue(order.pos_invoice_id)) {
    say('Not yet converted. Click Print first.');
    return false;
  }
  const sale = await readInvoice(order.pos_invoice_id);
  if (!sale) {
    say('Invoice not found.');
    return false;
  }
  await printInvoice(sale, sale.id);
  return true;
}

function cancelQuestion(order, sale) {
  const reverse = sale
    ? `\nThis was converted to Invoice ${invoiceNumber(sale.id)}.\nCancelling will REVERSE the invoice:\n• Stock RESTORED\n• Sales DECREASED\n• Trades REVERSED\n\n`
    : '';
  return `⚠️ CANCEL SELF ORDER ${orderNo(order)}?\n${reverse}Proceed?`;
}

// Reverses the order's invoice unless an earlier press did (its cloud update then failed).
async function reverseInvoiceOf(sale) {
  if (sale.isReversed) return;
  const result = await zavReverseInvoiceCommit(Number(sale.id), {
    user: getCurrentUserDisplay(),
    branch: state.currentBranch,
    promos: state.ltoPromos,
    products: state.productsList,
  });
  zavAfterSaleCommit({ prods: result.products, cust: result.customer });
}

async function cancelOnce(order) {
  // An invoice saved here whose cloud update failed is reversed too.
  const sale = await invoiceOf(order);
  if (!(await showRedWarning(cancelQuestion(order, sale)))) return false;
  showLoader('Cancelling...');
  try {
    if (sale) await reverseInvoiceOf(sale);
    try {
      await patchOrder(order.id, statusFields('CANCELLED', getCurrentUserName()));
    } catch (err) {
      if (!sale) throw err;
      throw new Error(
        `Invoice ${invoiceNumber(sale.id)} is reversed, but the order could not be marked cancelled in the cloud store (${err.message}). Press Cancel again to finish.`,
      );
    }
    order.status = 'CANCELLED';
  } catch (err) {
    console.error('Self order cancel failed:', err);
    hideLoader();
    playSound('error');
    say(`Cancel failed: ${err?.message || err}`);
    return false;
  }
  hideLoader();
  playSound('success');
  await loadSelfOrders();
  say(`✅ Self Order cancelled.${sale ? ' Invoice reversed.' : ''}`);
  return true;
}

/** Cancels a pending or preparing order after confirmation; an invoice made from it is reversed. */
export async function cancelSelfOrder(id) {
  if (!soMayWork()) return false;
  const order = orderOrSay(id);
  if (!order) return false;
  if (!OPEN.has(order.status)) {
    say('Order already processed.');
    return false;
  }
  return oneAtATime(order.id, () => cancelOnce(order), false);
}

/** Mark Completed ("COMPLETED" from "PREPARING"); "CANCELLED" runs the cancel. */
export async function changeSelfOrderStatus(id, status) {
  if (status === 'CANCELLED') return cancelSelfOrder(id);
  if (!soMayWork()) return false;
  const order = orderOrSay(id);
  if (!order) return false;
  if (status !== 'COMPLETED' || order.status !== 'PREPARING') {
    say(`Status update failed: order ${orderNo(order)} is ${order.status}; only a preparing order can be completed.`);
    return false;
  }
  return oneAtATime(
    order.id,
    async () => {
      try {
        await patchOrder(order.id, statusFields('COMPLETED', getCurrentUserName()));
      } catch (err) {
        playSound('error');
        say(`Status update failed: ${err?.message || err}`);
        return false;
      }
      order.status = 'COMPLETED';
      playSound('success');
      await loadSelfOrders();
      return true;
    },
    false,
  );
}
