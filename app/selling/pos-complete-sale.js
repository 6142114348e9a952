// "Complete & Print": validates the cart, asks what the business rules ask,
// commits the sale in one transaction and hands the invoice to printing, in
// the shape every POS completion has (pos-complete-flow.js).

import { state } from '../store/state.js';
import { dbTx, zavIdbReq, isFallbackMode, isStorageFull } from '../store/db.js';
import { round2, safeFloat, piecesPerCarton } from '../lib/numbers.js';
import { printInvoice } from '../printing/index.js';
import { computeTaxTotals, zavApplySpecial, zavB2CActive, posPricingInput } from '../store/pricing.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { playSound } from '../shell/sound.js';
import { say } from '../shell/dom.js';
import { showRedWarning } from '../shell/confirm.js';
import { invoiceNumber } from '../lib/records.js';
import { getCurrentUserDisplay, getCurrentUserRole } from '../auth/session.js';
import { pos, posCustomerId, posValue, posEditing } from './pos-state.js';
import { normalizeCart } from './pos-cart.js';
import { resetPOSInvoice } from './pos-screen.js';
import { completeCreditNote } from './pos-complete-cn.js';
import { zavCommitSale, zavAfterSaleCommit } from './sale-commit.js';
import {
  zavSaleAmounts,
  zavCashChange,
  zavSaleStockDeltas,
  zavEditLogEntries,
  zavLossBullets,
  zavStockMessage,
  zavBuildSaleRecord,
  zavLinesWithQty,
} from './pos-sale-plan.js';
import { zavToast } from '../shell/toast.js';
import { approveCreditOverLimit } from './credit-approval.js';
import { runPosCompletion, handToPrinter } from './pos-complete-flow.js';

function who() {
  return {
    branch: state.currentBranch,
    businessTitle: state.currentBusinessTitle,
    user: getCurrentUserDisplay(),
    role: getCurrentUserRole(),
  };
}

// The loader would cover the dialog: it goes while the question is open
// (the dialog plays the warning sound).
async function ask(question, loaderText) {
  hideLoader();
  const yes = await showRedWarning(question);
  if (yes) showLoader(loaderText);
  return yes;
}

const MSG_DISK_FULL = 'The disk is full: the sale was not saved. Free some space or archive old data.';

function refuse(message, sound = 'error') {
  hideLoader();
  if (sound) playSound(sound);
  say(message);
}

// A failure is shown as one whatever its words (the danger toast plays the error sound).
function fail(message) {
  hideLoader();
  zavToast(message, 'danger');
}

// Products of the stock changes, read together (missing ones are undefined).
function readProducts(ids) {
  return dbTx('products', 'readonly', (s) => Promise.all(ids.map((id) => zavIdbReq(s.get(id)))));
}

/** Completes the open cart as an invoice (a credit note in credit note mode). */
export function completeSale() {
  if (pos.isCreditNoteMode) return completeCreditNote();
  const draftId = pos.loadedDraftId;
  return runPosCompletion({
    busy: 'saleInProgress',
    loader: 'Processing Sale & Updating Stock...',
    prepare: () => prepareSale(draftId),
    commit: (plan) => zavCommitSale(plan, { now: plan.now }),
    commitFailed: saleNotSaved,
    finish: finishSale,
    unexpected: (err) => {
      console.error('Sale completion failed:', err);
      fail('Sale could not be completed. Check console for details.');
    },
  });
}

// The checks and questions before anything is written; the commit's plan, or
// undefined when the sale must not go on.
async function prepareSale(draftId) {
  normalizeCart(false);
  const cart = zavLinesWithQty(pos.cart);
  if (!cart.length) {
    refuse('Cart is empty!', null);
    return undefined;
  }
  const paymentMethod = posValue('payment') || 'Cash';
  const customerId = posCustomerId();
  if (paymentMethod === 'Credit' && customerId === null) {
    refuse('CRITICAL ERROR: Credit payment not allowed for walk-in!');
    return undefined;
  }
  if (customerId === null && String(posValue('customerSearch')).trim()) {
    if (!(await ask('⚠️ NO CUSTOMER SELECTED\nContinue as Walk-in?', 'Processing Sale...'))) return undefined;
  }
  const priced = await priceSale(cart, paymentMethod, customerId);
  if (!priced) return undefined;
  const stock = await checkStock(cart);
  if (!stock) return undefined;
  return salePlan({ cart, paymentMethod, customerId, draftId, ...priced, ...stock });
}

// The totals, the loss question, what is paid and owed, and the credit limit.
async function priceSale(cart, paymentMethod, customerId) {
  const special = round2(Math.max(0, safeFloat(posValue('special'))));
  // The cart as the totals panel prices it, without lines of no quantity.
  const totals = zavApplySpecial(computeTaxTotals({ ...posPricingInput(), items: cart }), special);
  if (special > totals.billTotal) {
    refuse('Special Discount cannot be more than the bill total.');
    return undefined;
  }
  const sym = state.currencySymbol;
  const bullets = zavLossBullets(totals, sym);
  if (bullets.length) {
    const q = `⚠️ LOSS TRANSACTION!\n${bullets.map((b) => b + '\n').join('')}This sale will result in a loss. Please confirm that you wish to authorize it.`;
    if (!(await ask(q, 'Processing Sale & Updating Stock...'))) return undefined;
  }
  const amounts = zavSaleAmounts(totals.total, paymentMethod, posValue('tendered'));
  if (!amounts.ok) {
    refuse(amounts.message);
    return undefined;
  }
  const cash = zavCashChange(totals.total, paymentMethod, posValue('cashTendered'));
  if (!cash.ok) {
    refuse(cash.message);
    return undefined;
  }
  if (paymentMethod === 'Credit' && amounts.credit > 0) {
    const c = await dbTx('customers', 'readonly', (s) => s.get(customerId));
    const limit = safeFloat(c?.creditLimit);
    const projected = round2(safeFloat(c?.balance) + amounts.credit);
    if (c && limit > 0 && projected > limit) {
      hideLoader();
      const figures = { name: c.name, limit, balance: round2(safeFloat(c.balance)), projected, sym };
      if (!(await approveCreditOverLimit(figures))) return undefined;
      showLoader('Processing Sale & Updating Stock...');
    }
  }
  return { totals, amounts, cash };
}

// The invoice being edited (if any), the stock changes, and enough stock for them.
async function checkStock(cart) {
  const now = new Date();
  let original = null;
  if (posEditing()) {
    original =
      pos.originalInvoice || (await dbTx('sales', 'readonly', (s) => s.get(pos.activeEditingInvoiceId))) || null;
    if (!original) {
      refuse(`Invoice ${invoiceNumber(pos.activeEditingInvoiceId)} no longer exists.`);
      return undefined;
    }
  }
  const { deltas, free } = zavSaleStockDeltas(cart, original, now);
  const stored = await readProducts(deltas.map(([id]) => id));
  const byId = new Map();
  for (let i = 0; i < deltas.length; i++) {
    const [id, change] = deltas[i];
    const p = stored[i];
    if (!p) {
      if (change > 0) {
        fail('Product not found.');
        return undefined;
      }
      continue;
    }
    byId.set(Number(id), p);
    if (safeFloat(p.stock) - change < -0.001) {
      refuse(zavStockMessage(p.name, safeFloat(p.stock), change, piecesPerCarton(p)));
      return undefined;
    }
  }
  return { now, original, deltas, free, byId };
}

function salePlan({
  cart,
  paymentMethod,
  customerId,
  draftId,
  totals,
  amounts,
  cash,
  now,
  original,
  deltas,
  free,
  byId,
}) {
  const w = who();
  const saleRecord = zavBuildSaleRecord({
    cart,
    totals,
    amounts,
    customerId,
    paymentMethod,
    tenderedMethod: posValue('tenderedMethod') || 'Cash',
    saleType: posValue('saleType') || 'Sale at Store',
    supplyDate: posValue('supplyDate') || 'today',
    b2c: zavB2CActive(),
    free,
    cash,
    originalInvoice: original,
    who: w,
    now,
  });
  return {
    now,
    saleRecord,
    editingId: original ? pos.activeEditingInvoiceId : null,
    originalInvoice: original,
    stockDeltas: deltas,
    editLogs: original ? zavEditLogEntries(deltas, byId, pos.activeEditingInvoiceId, { ...w, now }) : [],
    draftId: draftId ?? null,
    paymentMethod,
    creditAdded: amounts.credit,
    tenderedAmount: amounts.paid,
    totalPayable: totals.total,
  };
}

function saleNotSaved(err) {
  if (isStorageFull(err)) {
    // The cart stays as it is: the cashier can free space and press again.
    fail(MSG_DISK_FULL);
  } else if (err && err.code === 'STOCK' && err.details) {
    const d = err.details;
    fail(
      `${zavStockMessage(d.name, d.available, d.required, d.piecesPerCarton)}\n\nThe sale was NOT saved. Stock changed while you were billing. Adjust the cart and try again.`,
    );
  } else {
    const how = isFallbackMode()
      ? 'Please check your data.'
      : 'Nothing was changed: stock, invoice and customer are untouched.';
    fail(`Sale could not be saved.\n${how}\n${err && err.message ? err.message : err}`);
  }
}

function finishSale(result, plan) {
  zavAfterSaleCommit(result);
  for (const p of result.prods) {
    if (safeFloat(p.stock) <= safeFloat(p.minStock ?? 5)) playSound('lowstock');
  }
  playSound(plan.paymentMethod === 'Credit' ? 'credit-sale' : 'cash-sale');
  handToPrinter(() => printInvoice(result.saleRecord, result.saleId), 'invoice');
  resetPOSInvoice();
  if (plan.draftId !== null && plan.draftId !== undefined) {
    dbTx('drafts', 'readwrite', (s) => s.delete(plan.draftId)).catch(() => {});
  }
  return result;
}
