// The business records kept in the stores. Records are plain objects stored
// as they are; a field that is absent reads as its default. This module is the
// one place that fills those defaults and builds new records, so every screen
// and commit reads the same shape. No DOM here: Node tests import it directly.

import { round2, piecesPerCarton, roundQty } from './numbers.js';
import { localDateText } from './text.js';

export const WALK_IN = 'Walk-in';
export const SYSTEM_USER = 'System';
export const DEFAULT_BRANCH = 'Main Branch';
export const DEFAULT_BUSINESS_TITLE = 'ZAV ENTERPRISES';
export const DEFAULT_BUSINESS_SLOGAN = 'Your Trusted Trading Partner';

/** Default tax groups of a fresh settings record. */
function defaultTaxGroups() {
  return [
    { id: 1, name: 'Tax Group 2.5%', rate: 2.5 },
    { id: 2, name: 'Tax Group 0.5%', rate: 0.5 },
  ];
}

// A default is a plain value or a function of the record (lists and objects
// are built afresh so no two records share one).
const list = () => [];
const obj = () => ({});

const DEFAULTS = {
  product: {
    name: '',
    brand: '',
    category: '',
    supplierId: null,
    supplierName: 'N/A',
    barcode: '',
    barcodes: (r) => (r.barcode ? [String(r.barcode)] : []),
    sku: '',
    piecesPerCarton: 1,
    costPrice: 0,
    basePricePiece: 0,
    desiredPriceCarton: 0,
    desiredPricePiece: 0,
    b2cAddCtn: 0,
    b2cAddPcs: 0,
    stock: 0,
    batches: list,
    minStock: 5,
  },
  // `items` has no default: a slimmed invoice has none, and that must show.
  invoice: {
    date: null,
    branch: DEFAULT_BRANCH,
    businessTitle: DEFAULT_BUSINESS_TITLE,
    user: SYSTEM_USER,
    userRole: 'admin',
    userName: 'SYS',
    customerId: null,
    subtotal: 0,
    ltoDiscount: 0,
    ctnOffDiscount: 0,
    ctnOffDeals: obj,
    cashDiscount: 0,
    wholesaleDiscount: 0,
    wholesalePct: 0,
    specialDiscount: 0,
    taxableAmount: 0,
    taxMode: 'disabled',
    taxRate: 0,
    taxRatePct: 0,
    taxGroupId: null,
    taxGroupName: '',
    taxAmount: 0,
    totalPayable: 0,
    tenderedAmount: 0,
    tenderedMethod: 'Cash',
    creditAdded: 0,
    originalCreditAdded: (r) => r.creditAdded ?? 0,
    profit: 0,
    paymentMethod: 'Cash',
    saleType: 'Sale at Store',
    priceMode: 'NORMAL',
    status: (r) => ((r.creditAdded ?? 0) > 0 ? 'Unpaid / Partial' : 'Paid'),
    isReversed: false,
    freePiecesApplied: list,
    sidePayments: list,
    editedAt: null,
    editedBy: null,
    isSelfOrder: false,
  },
  creditNote: {
    date: null,
    branch: DEFAULT_BRANCH,
    businessTitle: DEFAULT_BUSINESS_TITLE,
    user: SYSTEM_USER,
    userRole: 'admin',
    userName: 'SYS',
    customerId: null,
    priceMode: 'NORMAL',
    items: list,
    subtotal: 0,
    ltoDiscount: 0,
    ctnOffDiscount: 0,
    cashDiscount: 0,
    wholesaleDiscount: 0,
    wholesalePct: 0,
    taxableAmount: 0,
    taxMode: 'disabled',
    taxRate: 0,
    taxRatePct: 0,
    taxGroupId: null,
    taxGroupName: '',
    taxAmount: 0,
    totalPayable: 0,
    profit: 0,
    freePiecesApplied: list,
    // A note that names an invoice was made against it.
    type: (r) => (r.originalInvoiceId ? 'FROM_INVOICE' : 'INDEPENDENT'),
    originalInvoiceId: null,
    originalInvoiceNumber: null,
    settlement: 'None',
    lineAmounts: null,
    specialDiscount: 0,
    note: '',
  },
  // `type` has no default: documents show a customer's type only when one was chosen.
  customer: {
    name: '',
    outletName: '',
    phone: '',
    area: '',
    balance: 0,
    totalTrades: 0,
    creditLimit: 0,
    discountPct: 0,
    taxGroupId: null,
    soPassword: '',
    creditLedger: list,
    creditAdjustments: list,
  },
  supplier: { name: '', company: '', phone: '', address: '', balance: 0 },
  logEntry: {
    date: null,
    type: 'ADJUST_ADD',
    product: '',
    qtyChange: 0,
    supplier: 'N/A',
    branch: DEFAULT_BRANCH,
    user: SYSTEM_USER,
    cost: 0,
    expiry: null,
    note: '',
  },
  draft: {
    date: null,
    branch: DEFAULT_BRANCH,
    customerId: null,
    items: list,
    paymentMethod: 'Cash',
    saleType: 'Sale at Store',
    priceMode: 'NORMAL',
  },
  trash: { type: '', data: obj, deletedAt: null, deletedBy: SYSTEM_USER },
  user: {
    username: '',
    password: '',
    name: (r) => r.username || '',
    role: 'cashier',
    backupPassword: '',
    created: (r) => r.createdAt ?? null,
  },
  settings: {
    id: 1,
    currencySymbol: '',
    invoiceNote: '',
    statementNote: '',
    taxMode: 'disabled',
    taxGroups: defaultTaxGroups,
    walkInTaxGroupId: null,
    lastBackupExport: null,
    archiveYears: 2,
    supportContact: '',
  },
  sidePayment: {
    paymentId: '',
    date: '',
    amount: 0,
    method: 'Cash',
    note: '',
    receivedBy: SYSTEM_USER,
    recordedAt: null,
  },
  // Figures of months archived by older versions may lack some totals; they add as 0.
  archivedSummary: {
    totalSales: 0,
    totalProfit: 0,
    totalTax: 0,
    taxIncl: 0,
    taxExcl: 0,
    creditExtended: 0,
    creditCollected: 0,
    cashInflows: 0,
    digitalInflows: 0,
    cashSales: 0,
    digitalSales: 0,
    totalDiscounts: 0,
    invoiceCount: 0,
  },
  promotion: {
    productId: null,
    type: 'FreePieces',
    requiredCartons: 0,
    freePiecesQty: 0,
    freeProductId: null,
    freeItemName: '',
    ctnOffAmount: 0,
    startDate: null,
    endDate: null,
    status: 'Active',
  },
  branch: { name: '' },
  businessName: { name: '' },
};

/** The record kinds `normalizeRecord` knows. */
export const RECORD_KINDS = Object.freeze(Object.keys(DEFAULTS));

/**
 * A copy of `record` with every absent (undefined) field set to its default.
 * Present values, null included, are kept as they are, except that a product's
 * pieces per carton is made a positive number, since every computation treats
 * a missing or non-positive value as 1.
 */
export function normalizeRecord(kind, record) {
  const defaults = DEFAULTS[kind];
  if (!defaults) throw new TypeError(`unknown record kind: ${kind}`);
  const src = record && typeof record === 'object' ? record : {};
  const out = { ...src };
  for (const [field, value] of Object.entries(defaults)) {
    if (out[field] === undefined) out[field] = typeof value === 'function' ? value(src) : value;
  }
  if (kind === 'product') {
    out.piecesPerCarton = piecesPerCarton(out);
    if (!out.barcode && out.barcodes.length) out.barcode = String(out.barcodes[0]);
  }
  return out;
}

/** Settings fields that start-up writes into the record when they are missing. */
export const SETTINGS_STARTUP_FIELDS = Object.freeze([
  'taxMode',
  'taxGroups',
  'walkInTaxGroupId',
  'lastBackupExport',
  'invoiceNote',
  'statementNote',
  'archiveYears',
  'supportContact',
]);

/**
 * Sets each of `fields` that `record` lacks to its default, in place.
 * @returns {boolean} whether any field was filled
 */
export function fillMissingFields(kind, record, fields) {
  const defaults = DEFAULTS[kind];
  if (!defaults) throw new TypeError(`unknown record kind: ${kind}`);
  const before = { ...record };
  let filled = false;
  for (const field of fields) {
    if (record[field] !== undefined || !(field in defaults)) continue;
    const value = defaults[field];
    record[field] = typeof value === 'function' ? value(before) : value;
    filled = true;
  }
  return filled;
}

/** Fields of a product that an invoice or credit note line keeps. */
export const PRODUCT_SNAPSHOT_FIELDS = Object.freeze([
  'id',
  'name',
  'brand',
  'category',
  'barcode',
  'sku',
  'piecesPerCarton',
  'costPrice',
  'basePricePiece',
  'desiredPriceCarton',
  'desiredPricePiece',
  'b2cAddCtn',
  'b2cAddPcs',
  'minStock',
  'supplierName',
]);

/** The product as an invoice line keeps it at sale time (no stock, no batches). */
export function productSnapshot(product) {
  const p = normalizeRecord('product', product);
  const snap = {};
  for (const field of PRODUCT_SNAPSHOT_FIELDS) snap[field] = p[field];
  return snap;
}

/** Cart or draft lines as invoice lines: the same quantities, products as snapshots. */
export function snapshotLines(lines) {
  return (lines || [])
    .filter((l) => l && l.product)
    .map((l) => ({
      ...l,
      product: productSnapshot(l.product),
    }));
}

/** Pieces of one line: cartons × pieces per carton + pieces. */
export function linePieces(line) {
  if (!line) return 0;
  const ppc = piecesPerCarton(line.product);
  return roundQty((Number(line.ctn) || 0) * ppc + (Number(line.pcs) || 0));
}

/** True once a settled credit invoice has lost its lines to slimming. */
export function isSlimmed(invoice) {
  return Boolean(invoice && (invoice.slimmed || !Array.isArray(invoice.items)));
}

/**
 * What an invoice still owes and its status, from its total and what was
 * paid: amounts below 0.01 count as nothing owed.
 */
export function invoiceCreditState(totalPayable, paid) {
  let creditAdded = round2(round2(totalPayable) - round2(paid));
  if (creditAdded < 0.01) creditAdded = 0;
  return { creditAdded, status: creditAdded > 0 ? 'Unpaid / Partial' : 'Paid' };
}

// Five base-36 characters; the cryptographic source when there is one, since
// two payments entered in the same millisecond must still get distinct ids.
function randomBase36(count) {
  const c = globalThis.crypto;
  let out = '';
  if (c && typeof c.getRandomValues === 'function') {
    const bytes = c.getRandomValues(new Uint8Array(count));
    for (const b of bytes) out += (b % 36).toString(36);
    return out;
  }
  for (let i = 0; i < count; i++) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

/** "PAY-" + milliseconds since 1970 + "-" + five random base-36 characters. */
export function generatePaymentId(now = Date.now()) {
  return `PAY-${now}-${randomBase36(5)}`;
}

/**
 * The archive age in months of a settings record: `archiveMonths` read as
 * an integer, else 12 × `archiveYears` (1 year when that is missing too),
 * kept within 3–12.
 */
export function zavGetArchiveMonths(rec) {
  const r = rec || {};
  let months = Number.parseInt(r.archiveMonths, 10);
  if (!Number.isFinite(months)) {
    const years = Number.parseInt(r.archiveYears, 10);
    months = 12 * (Number.isFinite(years) ? years : 1);
  }
  return Math.min(12, Math.max(3, months));
}

/** A side payment against an invoice. `date` is the "YYYY-MM-DD" the user chose (default today). */
export function createSidePayment({ date, amount, method, note, receivedBy }, now = new Date()) {
  return {
    paymentId: generatePaymentId(now.getTime()),
    date: String(date || localDateText(now)),
    amount: round2(amount),
    method: method === 'Digital' ? 'Digital' : 'Cash',
    note: note ? String(note) : '',
    receivedBy: receivedBy || SYSTEM_USER,
    recordedAt: now.toISOString(),
  };
}

/** A recycle-bin entry holding the whole record as it was. */
export function createTrashEntry(type, data, deletedBy, now = new Date()) {
  return { type, data, deletedAt: now.toISOString(), deletedBy: deletedBy || SYSTEM_USER };
}

/** A new user record; `password` must already be in its stored (hashed) form. */
export function createUser({ username, password, name, role, backupPassword }, now = new Date()) {
  const uname = String(username || '').trim();
  return {
    username: uname,
    password,
    name: String(name || '').trim() || uname,
    role: role === 'admin' ? 'admin' : 'cashier',
    backupPassword: backupPassword || '',
    created: now.toISOString(),
  };
}

const sameName = (a, b) =>
  String(a ?? '')
    .trim()
    .toLowerCase() ===
  String(b ?? '')
    .trim()
    .toLowerCase();

/** The supplier whose name equals `name` (case and outer blanks aside), if any. */
export const supplierNamed = (list, name) => (list || []).find((s) => s && sameName(s.name, name)) || null;

/** A new supplier: its name and the optional contact fields, nothing owed. */
export function createSupplier({ name, company, phone, address } = {}) {
  return {
    name: String(name ?? '').trim(),
    company: String(company ?? '').trim(),
    phone: String(phone ?? '').trim(),
    address: String(address ?? '').trim(),
    balance: 0,
  };
}

/** Invoice number as shown: "ZAV-" + key. */
export function invoiceNumber(id) {
  return `ZAV-${id}`;
}

/** Credit note number as shown: "CN-" + key padded to six digits. */
export function creditNoteNumber(id) {
  return `CN-${String(id ?? '').padStart(6, '0')}`;
}

/** The short user mark on invoices: first three letters upper-cased, "SYS" for nobody. */
export function userShortName(username) {
  const u = String(username || '').trim();
  return u ? u.slice(0, 3).toUpperCase() : 'SYS';
}
