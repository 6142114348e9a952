// A self order from the cloud as a cart of the shop's own products, its
// stock shortfalls, and the sale plan it is committed as: a paid cash supply
// priced by the pricing engine on the order's own lines. No DOM here.
import { piecesPerCarton, roundQty, safeFloat } from '../lib/numbers.js';
import { findProduct } from '../store/promotions.js';
import { computeTaxTotals } from '../store/pricing.js';
import { zavBuildSaleRecord, zavSaleStockDeltas } from '../selling/index.js';

const hasValue = (v) => v !== null && v !== undefined && v !== '';

/** The order's cloud key as the invoice stores it. */
export const orderKey = (order) => Number(order?.id);

/** The local product of an order line: by key, else by its exact name. */
export function localProductOf(item, products) {
  const byKey = hasValue(item?.product_id) ? findProduct(item.product_id, products) : null;
  if (byKey) return byKey;
  const name = String(item?.product_name ?? '');
  return (products || []).find((p) => p && p.name === name) || null;
}

/** `pieces` of `product` as whole cartons and the pieces left over. */
export function splitPieces(product, pieces) {
  const p = piecesPerCarton(product);
  const qty = roundQty(Math.max(0, safeFloat(pieces)));
  const ctn = Math.floor(roundQty(qty / p));
  return { product, ctn, pcs: roundQty(qty - ctn * p) };
}

/**
 * The order's lines as cart lines ({product, ctn, pcs}); lines of no
 * quantity drop out. `missing` is the name of the first line whose product
 * the shop does not have (the cart is then null).
 */
export function orderCart(order, products) {
  const cart = [];
  for (const item of order?.self_order_items || []) {
    const product = localProductOf(item, products);
    if (!product) return { cart: null, missing: String(item?.product_name ?? '') };
    const line = splitPieces(product, item?.qty_pieces);
    if (line.ctn > 0 || line.pcs > 0) cart.push(line);
  }
  return { cart, missing: null };
}

/** Pieces a cart line takes. */
export const linePiecesOf = (line) => roundQty(line.ctn * piecesPerCarton(line.product) + line.pcs);

/** The first line (by position) that needs more than its product's stock, or -1. */
export function shortLine(cart, from = 0) {
  for (let i = from; i < cart.length; i++) {
    if (linePiecesOf(cart[i]) - safeFloat(cart[i].product.stock) > 0.001) return i;
  }
  return -1;
}

/** A line cut down to the product's stock (nothing when it has none). */
export const fitToStock = (line) => splitPieces(line.product, Math.max(0, safeFloat(line.product.stock)));

/**
 * The sale plan of an order: the invoice with every total the POS would
 * give this cart at normal prices for `customer` (null for walk-in), paid in
 * cash, and the stock its lines and the free pieces they earn take.
 * @param {object} order the cloud order
 * @param {object[]} cart its lines as cart lines
 * @param {object|null} customer the shop's customer record
 * @param {{who: {branch, businessTitle, user, role}, now: Date, promos?: object[], products?: object[],
 *   customers?: object[]}} ctx
 */
export function orderSalePlan(order, cart, customer, { who, now, promos, products, customers }) {
  const totals = computeTaxTotals({
    items: cart,
    customer: customer || null,
    customers,
    paymentMethod: 'Cash',
    b2c: false,
    date: now,
    promos,
    products,
  });
  const options = {};
  if (promos) options.promos = promos;
  if (products) options.products = products;
  const { deltas, free } = zavSaleStockDeltas(cart, null, now, options);
  const saleRecord = {
    ...zavBuildSaleRecord({
      cart,
      totals,
      amounts: { paid: totals.total, credit: 0, status: 'Paid' },
      customerId: customer ? customer.id : null,
      paymentMethod: 'Cash',
      tenderedMethod: 'Cash',
      saleType: 'Supply',
      supplyDate: 'today',
      b2c: false,
      free,
      originalInvoice: null,
      who,
      now,
    }),
    isSelfOrder: true,
    selfOrderNumber: String(order?.order_number ?? ''),
    selfOrderId: orderKey(order),
  };
  return {
    saleRecord,
    editingId: null,
    originalInvoice: null,
    stockDeltas: deltas,
    editLogs: [],
    draftId: null,
    paymentMethod: 'Cash',
    creditAdded: 0,
    tenderedAmount: totals.total,
    totalPayable: totals.total,
    selfOrderId: orderKey(order),
  };
}
