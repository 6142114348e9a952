// Slim invoices: what statistics, charts and reports need of an invoice,
// without its lines. Also the size limits of the screens that read ranges.
import { lineQuantity } from './promotions.js';

/** Invoices the dashboard will load for one range. */
export const ZAV_DASH_MAX_INVOICES = 50000;
/** Credit notes the credit note report will load for one range. */
export const ZAV_CN_REPORT_MAX = 50000;
/** Stock log entries the stock log screen will load for one range. */
export const ZAV_LOGS_MAX_RANGE = 100000;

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
