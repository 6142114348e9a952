// Products that several browser and window tests put on the shelf.

/** 12 pieces a carton at 100 a piece; no discount (desired = base). */
export const TEA = {
  id: 1,
  name: 'Tea',
  category: 'Drinks',
  barcode: '8901234567890',
  barcodes: ['8901234567890'],
  sku: 'TEA-1',
  piecesPerCarton: 12,
  costPrice: 80,
  basePricePiece: 100,
  desiredPriceCarton: 1200,
  desiredPricePiece: 100,
  minStock: 5,
  stock: 60,
  batches: [],
};

/** The same tea without a barcode and with no stock floor. */
export const PLAIN_TEA = { ...TEA, barcode: '', barcodes: [], minStock: 0 };
