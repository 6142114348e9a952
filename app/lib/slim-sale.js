// Slim invoices: what statistics, charts and reports need of an invoice,
// without its lines. No DOM and no store here: the data store keeps a slim
// copy of every invoice beside it and the upgrade builds them.
import { safeFloat, roundQty, piecesPerCarton } from './numbers.js';

/** Pieces of a cart or invoice line: {ppc, pieces, cartons}. */
export function lineQuantity(line) {
  const ppc = piecesPerCarton(line?.product);
  const pieces = roundQty(safeFloat(line?.ctn) * ppc + safeFloat(line?.pcs));
  return { ppc, pieces, cartons: pieces / ppc };
}

const DROPPED = ['items', 'businessTitle', 'userRole', 'freePiecesApplied'];

/**
 * A copy without the lines and a few heavy fields, plus `lite`: one
 * [product id, product name, total pieces] per line that has a product.
 */
export function zavSlimSale(invoice) {
  if (!invoice || typeof invoice !== 'object') return invoice;
  const slim = { ...invoice };
  for (const key of DROPPED) delete slim[key];
  if (!Array.isArray(invoice.items)) {
    slim.lite = Array.isArray(invoice.lite) ? invoice.lite : []; // already slim
    return slim;
  }
  slim.lite = invoice.items
    .filter((line) => line && line.product)
    .map((line) => [line.product.id, line.product.name, lineQuantity(line).pieces]);
  return slim;
}
