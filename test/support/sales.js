// A stored cash sale for the printing tests, and the page's way of printing it.

export const MANGO_JUICE = {
  id: 7,
  name: 'Mango Juice 250ml',
  piecesPerCarton: 12,
  basePricePiece: 10,
  desiredPriceCarton: 108,
  desiredPricePiece: 9,
  costPrice: 6,
};

/** One carton and three pieces, paid in cash by a walk-in customer: 138. */
export const CASH_SALE = {
  date: '2026-03-02T10:00:00.000Z',
  customerId: null,
  paymentMethod: 'Cash',
  priceMode: 'NORMAL',
  items: [{ product: MANGO_JUICE, ctn: 1, pcs: 3 }],
  subtotal: 138,
  ltoDiscount: 0,
  ctnOffDiscount: 0,
  cashDiscount: 0,
  wholesaleDiscount: 0,
  wholesalePct: 0,
  specialDiscount: 0,
  taxMode: 'disabled',
  taxRate: 0,
  taxAmount: 0,
  totalPayable: 138,
  status: 'Paid',
  saleType: 'Sale at Store',
};

/**
 * An async function body (for page.evaluate or the window's control socket)
 * that stores `sale` and prints it from the stored record, as the sale commit
 * does; it returns the sale's key.
 */
export const printStoredSaleScript = (sale) => `
  const key = await dbTx('sales', 'readwrite', (s) => s.add(${JSON.stringify(sale)}));
  const stored = await dbTx('sales', 'readonly', (s) => s.get(key));
  await printInvoice(stored, key);
  return key;`;
