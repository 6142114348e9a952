// The rows the self-order app reads, built from the shop's cached lists.
// Prices are the ones the till charges; a customer without a self-order
// password gets the hash of a secret nobody knows, never a guessable default.
import { piecesPerCarton, round2, safeFloat } from '../lib/numbers.js';
import { sellingPrices } from '../store/pricing.js';

const text = (v) => (v == null ? '' : String(v));

/** Base64 of the text's UTF-8 bytes (plain ASCII stays byte for byte). */
export function passwordHash(password) {
  const bytes = new TextEncoder().encode(String(password));
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin);
}

/** A random secret for a customer who has no self-order password. */
export function unknownSecret() {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function productRow(p, tenant) {
  const ppc = piecesPerCarton(p) || 1;
  const prices = sellingPrices(p);
  return {
    id: Number(p.id),
    tenant_id: tenant,
    name: text(p.name),
    brand: text(p.brand),
    category: text(p.category),
    barcode: text(p.barcode),
    sku: text(p.sku),
    pieces_per_carton: ppc,
    price_per_piece: prices.piece,
    price_per_carton: prices.carton,
    base_price_per_piece: safeFloat(p.basePricePiece),
    base_price_per_carton: round2(safeFloat(p.basePricePiece) * ppc),
    stock_pieces: safeFloat(p.stock),
    is_active: true,
  };
}

/** `secretFor(customer)`: the secret used when the customer has no self-order password. */
export function customerRow(c, tenant, secretFor) {
  const password = c.soPassword ? String(c.soPassword) : secretFor(c);
  return {
    id: Number(c.id),
    tenant_id: tenant,
    name: text(c.name),
    outlet_name: text(c.outletName),
    phone: text(c.phone),
    email: text(c.email),
    area: text(c.area),
    password_hash: passwordHash(password),
    total_trades: safeFloat(c.totalTrades),
    balance: safeFloat(c.balance),
    credit_limit: safeFloat(c.creditLimit),
    discount_pct: safeFloat(c.discountPct),
    is_active: true,
  };
}

/** `nameOf(productId)`: the product's name, "" when it is not found. */
export function promoRow(l, tenant, nameOf) {
  const free = l.freeProductId == null || l.freeProductId === '' ? null : Number(l.freeProductId);
  return {
    id: Number(l.id),
    tenant_id: tenant,
    product_id: Number(l.productId),
    product_name: nameOf(l.productId),
    type: l.type || 'FreePieces',
    free_product_id: free,
    free_item_name: nameOf(free ?? l.productId),
    required_cartons: safeFloat(l.requiredCartons),
    free_pieces_qty: safeFloat(l.freePiecesQty),
    ctn_off_amount: safeFloat(l.ctnOffAmount),
    start_date: text(l.startDate),
    end_date: text(l.endDate),
    status: l.status || 'Active',
  };
}

/** The three tables with their rows and what a deleted record's row gets. */
export function buildTables({ products, customers, promos }, tenant, secretFor, now) {
  const names = new Map((products || []).map((p) => [Number(p.id), text(p.name)]));
  const nameOf = (id) => names.get(Number(id)) ?? '';
  return [
    {
      table: 'products_cloud',
      rows: (products || []).map((p) => productRow(p, tenant)),
      off: { is_active: false, updated_at: now },
    },
    {
      table: 'customers_cloud',
      rows: (customers || []).map((c) => customerRow(c, tenant, secretFor)),
      off: { is_active: false, updated_at: now },
    },
    {
      table: 'lto_cloud',
      rows: (promos || []).map((l) => promoRow(l, tenant, nameOf)),
      off: { status: 'Disabled', updated_at: now },
    },
  ];
}

/**
 * What one table needs sent: rows whose text differs from the last published
 * one (with `updated_at`), keys published before that no longer exist, and the
 * new signatures to keep once everything went out.
 */
export function changesOf(rows, signatures, now) {
  const send = [];
  const next = new Map();
  for (const row of rows) {
    const sig = JSON.stringify(row);
    next.set(row.id, sig);
    if (signatures.get(row.id) !== sig) send.push({ ...row, updated_at: now });
  }
  const gone = [...signatures.keys()].filter((id) => !next.has(id));
  return { send, gone, next };
}

/** `list` cut into pieces of `size`. */
export function chunks(list, size) {
  const out = [];
  for (let i = 0; i < list.length; i += size) out.push(list.slice(i, i + size));
  return out;
}
