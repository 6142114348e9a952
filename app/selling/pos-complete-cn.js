// "Complete Credit Note" in the POS credit note mode: checks the cart and
// the settlement, asks, numbers, builds the independent credit note and
// commits it in one transaction.

import { state } from '../store/state.js';
import { isFallbackMode } from '../store/db.js';
import { computeTaxTotals, posPricingInput, zavB2CActive } from '../store/pricing.js';
import { computeFreePiecesFromItems } from '../store/promotions.js';
import { findCustomer } from '../store/tax.js';
import { round2, roundQty, formatMoney } from '../lib/numbers.js';
import { linePieces, normalizeRecord, snapshotLines, userShortName } from '../lib/records.js';
import { showLoader, hideLoader } from '../shell/loader.js';
import { playSound } from '../shell/sound.js';
import { say } from '../shell/dom.js';
import { showRedWarning } from '../shell/confirm.js';
import { getCurrentUserDisplay, getCurrentUserRole } from '../auth/session.js';
import { printCreditNote } from '../printing/index.js';
import { pos, posCustomerId, posValue } from './pos-state.js';
import { normalizeCart } from './pos-cart.js';
import { resetPOSInvoice } from './pos-screen.js';
import { zavLinesWithQty } from './pos-sale-plan.js';
import { zavCommitCreditNote, zavNextCreditNoteNumber } from './credit-note-commit.js';

const sym = () => state.currencySymbol;
const amt = (v) => formatMoney(v, sym()).trim();

/** Stock to put back: the lines' pieces plus the free pieces they earn now, summed per product. */
function cnStockAdds(cart, now, options) {
  const free = computeFreePiecesFromItems(cart, now, options);
  const map = new Map();
  const add = (id, q) => map.set(Number(id), roundQty((map.get(Number(id)) || 0) + q));
  for (const line of cart) add(line.product.id, linePieces(line));
  for (const f of free) add(f.productId, Number(f.qty) || 0);
  const stockAdds = [...map.entries()]
    .filter(([, q]) => q > 0)
    .map(([productId, qty]) => ({ productId, qty, log: true }));
  return { stockAdds, free };
}

/** The confirmation text of an independent credit note. */
function cnConfirmText({ customerId, settlement, lines, value }) {
  const v = amt(value);
  const who = customerId !== null ? `CUST-${customerId}` : 'Walk-in / Independent';
  const rows = [
    '⚠️ CONFIRM CREDIT NOTE CREATION',
    '',
    `Customer: ${who}`,
    `Settlement: ${settlement}`,
    `Products: ${lines} item(s)`,
    `Total Reversal Value: ${v}`,
    '',
    'Effects:',
    '• Stock will INCREASE (products returned)',
    `• Sales will DECREASE by ${v}`,
  ];
  if (settlement === 'Credit' && customerId !== null) rows.push(`• Customer credit will DECREASE by ${v}`);
  if (settlement === 'Cash') rows.push(`• Cash refund of ${v} recorded`);
  if (settlement === 'Digital') rows.push(`• Digital refund of ${v} recorded`);
  rows.push('', 'Proceed with Credit Note?');
  return rows.join('\n');
}

function refuse(message) {
  hideLoader();
  playSound('error');
  say(message);
}

/** Completes the POS credit note cart. */
export async function completeCreditNote() {
  if (state.creditNoteInProgress) return undefined;
  state.creditNoteInProgress = true;
  showLoader('Processing Credit Note & Restoring Stock...');
  try {
    return await runCreditNote();
  } catch (err) {
    console.error('Credit Note completion failed:', err);
    hideLoader();
    playSound('error');
    const how = isFallbackMode()
      ? 'Please check your data.'
      : 'Nothing was saved: stock, customer credit and credit note are untouched.';
    say(`Credit Note could not be completed.\n${how}\n${err && err.message ? err.message : err}`);
    return undefined;
  } finally {
    hideLoader();
    state.creditNoteInProgress = false;
  }
}

async function runCreditNote() {
  if (!pos.cart.length) {
    hideLoader();
    say('Credit Note cart is empty! Add products to reverse.');
    return undefined;
  }
  normalizeCart(false);
  const cart = zavLinesWithQty(pos.cart);
  if (!cart.length) {
    hideLoader();
    say('Credit Note cart is empty! Add products to reverse.');
    return undefined;
  }
  const settlement = posValue('settlement') || 'None';
  const customerId = posCustomerId();
  if (settlement === 'Credit' && customerId === null) {
    refuse('Credit settlement requires a customer. Please select a customer or choose a different settlement method.');
    return undefined;
  }
  const input = { ...posPricingInput(), items: cart };
  const totals = computeTaxTotals(input);
  const value = totals.total;
  if (settlement === 'Credit') {
    const balance = round2(findCustomer(customerId)?.balance);
    if (value - balance > 0.009) {
      refuse(
        `🚫 CREDIT SETTLEMENT BLOCKED\nThe credit note value (${amt(value)}) is higher than this customer's outstanding credit (${amt(balance)}).\nChoose Cash refund, Digital refund or Record Only, or reduce the credit note to ${amt(balance)} or less.`,
      );
      return undefined;
    }
  }
  hideLoader();
  playSound('warning');
  const yes = await showRedWarning(cnConfirmText({ customerId, settlement, lines: cart.length, value }));
  if (!yes) return undefined;
  showLoader('Processing Credit Note...');

  const number = await zavNextCreditNoteNumber();
  const now = new Date();
  const { stockAdds, free } = cnStockAdds(cart, now);
  const credit = settlement === 'Credit' && customerId !== null;
  const plan = {
    stockAdds,
    logNote: `Credit Note ${number} - Stock Restored`,
    customerId: credit ? customerId : null,
    creditReduce: credit ? value : 0,
  };
  const user = getCurrentUserDisplay();
  const record = normalizeRecord('creditNote', {
    date: now.toISOString(),
    createdAt: now.toISOString(),
    branch: state.currentBranch,
    businessTitle: state.currentBusinessTitle,
    user,
    createdBy: user,
    userRole: getCurrentUserRole() || 'admin',
    userName: userShortName(user),
    customerId,
    type: 'INDEPENDENT',
    originalInvoiceId: null,
    originalInvoiceNumber: null,
    priceMode: zavB2CActive() ? 'B2C' : 'NORMAL',
    items: snapshotLines(cart),
    subtotal: totals.subtotal,
    ltoDiscount: totals.ltoDiscount,
    ctnOffDiscount: totals.ctnOffDiscount,
    cashDiscount: totals.cashDiscount,
    wholesaleDiscount: totals.wholesaleDiscount,
    wholesalePct: totals.wholesalePct,
    taxableAmount: totals.taxableAmount,
    taxMode: totals.taxMode,
    taxRate: totals.taxRate,
    taxRatePct: totals.taxRatePct,
    taxGroupId: totals.taxGroupId ?? null,
    taxGroupName: totals.taxGroupName || '',
    taxAmount: totals.taxAmount,
    totalPayable: value,
    profit: totals.profit,
    specialDiscount: 0,
    settlement,
    freePiecesApplied: free,
    note: 'Independent Credit Note from POS',
  });
  const key = await zavCommitCreditNote(plan, record, { now, who: { branch: state.currentBranch, user } });
  hideLoader();
  playSound('credit-note');
  try {
    Promise.resolve(printCreditNote({ ...record, id: key }, key)).catch((err) =>
      console.error('Printing the credit note failed:', err),
    );
  } catch (err) {
    console.error('Printing the credit note failed:', err);
  }
  resetPOSInvoice();
  say(`✅ Credit Note ${number} created successfully!\nStock restored, sales reversed.`);
  return key;
}
