// "Complete & Print": validates the cart, asks what the business rules ask,
// commits the sale in one transaction and hands the invoice to printing.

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
export async function completeSale() {
  if (pos.isCreditNoteMode) return completeCreditNote();
  if (state.saleInProgress) return undefined;
  state.saleInProgress = true;
  showLoader('Processing Sale & Updating Stock...');
  const draftId = pos.loadedDraftId;
  try {
    return await runSale(draftId);
  } catch (err) {
    console.error('Sale completion failed:', err);
    fail('Sale could not be completed. Check console for details.');
    return undefined;
  } finally {
    state.saleInProgress = false;
  }
}

async function runSale(draftId) {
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
  const plan = {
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

  let result;
  try {
    result = await zavCommitSale(plan, { now });
  } catch (err) {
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
    return undefined;
  }

  zavAfterSaleCommit(result);
  for (const p of result.prods) {
    if (safeFloat(p.stock) <= safeFloat(p.minStock ?? 5)) playSound('lowstock');
  }
  hideLoader();
  playSound(paymentMethod === 'Credit' ? 'credit-sale' : 'cash-sale');
  handToPrinter(result.saleRecord, result.saleId);
  resetPOSInvoice();
  if (draftId !== null && draftId !== undefined) {
    dbTx('drafts', 'readwrite', (s) => s.delete(draftId)).catch(() => {});
  }
  return result;
}

function handToPrinter(record, id) {
  try {
    Promise.resolve(printInvoice(record, id)).catch((err) => console.error('Printing the invoice failed:', err));
  } catch (err) {
    console.error('Printing the invoice failed:', err);
  }
}
