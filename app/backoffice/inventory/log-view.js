// What the stock log screen shows of the entries it has read: the shown
// types, the filters, newest first, and the purchase summary. No DOM here.

import { zavLogsDateSpec, zavSpecMatch } from '../../lib/ranges.js';
import { formatCtnPcs, piecesPerCarton, round2, roundQty, safeFloat } from '../../lib/numbers.js';

/** Type -> label of the type filter, in its order. */
export const LOG_TYPES = Object.freeze([
  ['ADJUST_ADD', 'Restock / Add'],
  ['ADJUST_SUBTRACT', 'Damage / Subtract'],
  ['ADJUST_EDIT', 'Edit Adjustment'],
  ['CN_RETURN', 'Credit Note Return'],
]);

/** The words of the type filter for a stored type; the stored code when it has none. */
export function logTypeLabel(type) {
  const found = LOG_TYPES.find(([code]) => code === type);
  return found ? found[1] : String(type ?? '');
}

/** Only stock adjustments and credit-note returns belong on this screen. */
const isShownLog = (log) =>
  Boolean(log) && typeof log.type === 'string' && (log.type.startsWith('ADJUST') || log.type === 'CN_RETURN');

const byDateNewest = (a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : (b.id ?? 0) - (a.id ?? 0));

/**
 * The entries to show: shown types inside the local days `from` to `to`,
 * of the supplier and type when chosen, newest first.
 * @param {object[]} logs
 * @param {{from?: string, to?: string, supplier?: string, type?: string}} filter
 */
export function filterLogs(logs, { from, to, supplier, type } = {}) {
  const spec = zavLogsDateSpec(from, to);
  return (logs || [])
    .filter(
      (l) =>
        isShownLog(l) &&
        zavSpecMatch(l.date, spec) &&
        (!supplier || l.supplier === supplier) &&
        (!type || l.type === type),
    )
    .sort(byDateNewest);
}

/** Product name -> pieces per carton (1 for names no product has). */
export function perCartonByName(products) {
  const map = new Map();
  for (const p of products || []) if (p && !map.has(p.name)) map.set(p.name, piecesPerCarton(p));
  return (name) => map.get(name) ?? 1;
}

/**
 * The purchase summary over the "ADJUST_ADD" entries: one line per product
 * name with its pieces and cost, and the grand total where each product's
 * pieces become whole cartons of its own size plus loose pieces.
 * @returns {{lines: {name: string, pieces: number, perCarton: number, text: string, cost: number}[],
 *   cartons: number, pieces: number, cost: number, totalText: string}}
 */
export function purchaseSummary(logs, perCarton) {
  const byName = new Map();
  for (const l of logs || []) {
    if (l?.type !== 'ADJUST_ADD') continue;
    const row = byName.get(l.product) || { name: l.product, pieces: 0, cost: 0 };
    row.pieces = roundQty(row.pieces + Math.abs(safeFloat(l.qtyChange)));
    row.cost = round2(row.cost + Math.abs(safeFloat(l.cost)));
    byName.set(l.product, row);
  }
  let cartons = 0;
  let pieces = 0;
  let cost = 0;
  const lines = [...byName.values()].map((row) => {
    const ppc = perCarton(row.name);
    let ctn = Math.floor(row.pieces / ppc);
    let pcs = roundQty(row.pieces - ctn * ppc);
    if (pcs >= ppc - 0.001) {
      ctn += 1;
      pcs = 0;
    }
    cartons += ctn;
    pieces = roundQty(pieces + pcs);
    cost = round2(cost + row.cost);
    return { ...row, perCarton: ppc, text: formatCtnPcs(row.pieces, ppc) };
  });
  return { lines, cartons, pieces, cost, totalText: `${cartons} CTN + ${pieces} PCS` };
}
