// A sale plan made the way the POS's completion makes it, for the unit
// tests that commit sales through the real write path.
import { state } from '../../app/store/state.js';
import { computeTaxTotals, zavApplySpecial } from '../../app/store/pricing.js';
import {
  zavSaleAmounts,
  zavSaleStockDeltas,
  zavEditLogEntries,
  zavBuildSaleRecord,
} from '../../app/selling/pos-sale-plan.js';

export const SALE_WHO = Object.freeze({
  branch: 'Main Branch',
  businessTitle: 'ZAV ENTERPRISES',
  user: 'owner',
  role: 'admin',
});

/**
 * The plan for selling `cart` at `now`; `original` makes it an edit of that
 * invoice (its edit log from the products in `state.productsList`).
 */
export function salePlan(
  cart,
  {
    paymentMethod = 'Cash',
    paid,
    customerId = null,
    original = null,
    draftId = null,
    special = 0,
    who = SALE_WHO,
    now,
  },
) {
  const totals = zavApplySpecial(computeTaxTotals({ items: cart, customerId, paymentMethod }), special);
  const amounts = zavSaleAmounts(totals.total, paymentMethod, paid);
  const { deltas, free } = zavSaleStockDeltas(cart, original, now);
  const saleRecord = zavBuildSaleRecord({
    cart,
    totals,
    amounts,
    customerId,
    paymentMethod,
    tenderedMethod: 'Cash',
    saleType: 'Sale at Store',
    supplyDate: 'today',
    b2c: false,
    free,
    originalInvoice: original,
    who,
    now,
  });
  const byId = new Map(state.productsList.map((p) => [p.id, p]));
  return {
    saleRecord,
    editingId: original ? original.id : null,
    originalInvoice: original,
    stockDeltas: deltas,
    editLogs: original ? zavEditLogEntries(deltas, byId, original.id, { ...who, now }) : [],
    draftId,
    paymentMethod,
    creditAdded: amounts.credit,
    tenderedAmount: amounts.paid,
    totalPayable: totals.total,
  };
}
