// What the offers list shows of a promotion: type, condition, reward,
// validity and status chip. No DOM here.
import { isLtoActive } from '../../store/promotions.js';
import { fmtDate } from '../../lib/text.js';
import { formatQtyNumber, safeFloat } from '../../lib/numbers.js';

export const LTO_TYPES = Object.freeze({ free: 'FreePieces', carton: 'CartonDiscount' });

/** "Carton Discount" for a carton discount, else the type as stored. */
export const ltoTypeText = (p) => (p?.type === LTO_TYPES.carton ? 'Carton Discount' : String(p?.type ?? ''));

/** "Buy <cartons> CTN" for both offer types, "Price Gap Offer" for any other. */
export function ltoConditionText(p) {
  if (p?.type !== LTO_TYPES.free && p?.type !== LTO_TYPES.carton) return 'Price Gap Offer';
  return `Buy ${formatQtyNumber(safeFloat(p.requiredCartons))} CTN`;
}

/** What the offer gives: free pieces (of which product), an amount off each carton, or "-". */
export function ltoRewardText(p) {
  if (p?.type === LTO_TYPES.free) {
    const item = String(p.freeItemName || '').trim() || 'Same Product';
    return `${formatQtyNumber(safeFloat(p.freePiecesQty))} Free Pcs (${item})`;
  }
  if (p?.type === LTO_TYPES.carton) return `Rs. ${formatQtyNumber(safeFloat(p.ctnOffAmount))} Off / CTN`;
  return '-';
}

/** "<start or Start> → <end or No end>" in MM/DD/YYYY, or "No expiry" without dates. */
export function ltoValidityText(p) {
  const start = p?.startDate || '';
  const end = p?.endDate || '';
  if (!start && !end) return 'No expiry';
  return `${start ? fmtDate(start) : 'Start'} → ${end ? fmtDate(end) : 'No end'}`;
}

/** The status chip: "Disabled" as stored, else "Active"/"Expired" by the dates at `now`. */
export function ltoStatusOf(p, now = new Date()) {
  if (p?.status === 'Disabled') return { text: 'Disabled', tone: 'red' };
  return isLtoActive(p, now) ? { text: 'Active', tone: 'green' } : { text: 'Expired', tone: 'amber' };
}
