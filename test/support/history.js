// Three years of a small shop, made the same way every time: cash, digital
// and credit sales (some paid later, some still owing), reversals on the day
// and in a later month, returns, directory payments and the stock log.
// Times fall at both ends of the UTC day, so that local months differ from
// UTC months in the zones the tests use.

export const HISTORY_BRANCH = 'Main Branch';
/** The shop's "now": with 12 months kept, everything before 1 Jan 2026 (local) is old. */
export const HISTORY_NOW = '2027-01-15T12:00:00.000Z';
const FIRST_DAY = Date.UTC(2024, 0, 1);
const DAYS = 3 * 365 + 14;

// A small generator, so that every run seeds the same history.
function randomFrom(seed) {
  let x = seed >>> 0;
  return () => {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    return x / 2 ** 32;
  };
}

const dayIso = (n, hour) => new Date(FIRST_DAY + n * 86400000 + hour * 3600000).toISOString();
const dayText = (n) => dayIso(n, 0).slice(0, 10);
const cents = (v) => Math.round(v * 100) / 100;

const PRODUCTS = [
  { id: 1, name: 'Tea 250g', piecesPerCarton: 12, costPrice: 4, stock: 500, batches: [] },
  { id: 2, name: 'Sugar 1kg', piecesPerCarton: 10, costPrice: 2.5, stock: 500, batches: [] },
  { id: 3, name: 'Rice 5kg', piecesPerCarton: 4, costPrice: 9, stock: 500, batches: [] },
];
const SUPPLIERS = ['Karim Traders', 'North Mills'];

function line(product, ctn, pcs) {
  const { id, name, piecesPerCarton } = product;
  return { product: { id, name, piecesPerCarton }, ctn, pcs };
}

/** {products, customers, sales, creditNotes, logs, summaries, settings} to store. */
export function seedHistory({ seed = 7 } = {}) {
  const rnd = randomFrom(seed);
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const customers = [1, 2, 3, 4].map((id) => ({
    id,
    name: `Customer ${id}`,
    balance: 0,
    creditAdjustments: [],
    creditLedger: [],
  }));
  const sales = [];
  const creditNotes = [];
  const logs = [];
  let id = 0;
  const sale = (n, fields) => {
    id += 1;
    const product = pick(PRODUCTS);
    const total = cents(20 + rnd() * 480);
    const tax = fields.taxMode === 'disabled' ? 0 : cents(total * 0.1);
    const inv = {
      id,
      date: dayIso(n, pick([1, 11, 23])),
      branch: HISTORY_BRANCH,
      customerId: null,
      items: [line(product, 1, Math.floor(rnd() * 5))],
      freePiecesApplied: [],
      totalPayable: total,
      tenderedAmount: total,
      profit: cents(total * 0.2),
      taxAmount: tax,
      taxMode: 'inclusive',
      ltoDiscount: cents(rnd() * 5),
      cashDiscount: 0,
      wholesaleDiscount: 0,
      specialDiscount: cents(rnd() * 2),
      creditAdded: 0,
      originalCreditAdded: 0,
      isReversed: false,
      status: 'Paid',
      sidePayments: [],
      ...fields,
    };
    sales.push(inv);
    return inv;
  };
  for (let n = 0; n < DAYS; n += 1) {
    sale(n, { paymentMethod: 'Cash' });
    if (n % 2 === 0) sale(n, { paymentMethod: 'Digital', taxMode: 'exclusive' });
    if (n % 5 === 0) sale(n, { paymentMethod: 'Cash', taxMode: 'disabled', customerId: pick([1, 2]) });
    if (n % 7 === 0) {
      // On credit, part paid at the till; paid off 20 days later (often in the next month).
      // Customer 4 has settled everything: only the others still owe.
      const cust = n >= DAYS - 60 ? customers[n % 3] : pick(customers);
      const inv = sale(n, { paymentMethod: 'Credit', customerId: cust.id, tenderedMethod: pick(['Cash', 'Digital']) });
      const atTill = cents(inv.totalPayable * 0.3);
      const rest = cents(inv.totalPayable - atTill);
      inv.originalCreditAdded = rest;
      if (n < DAYS - 60) {
        inv.sidePayments = [
          { paymentId: `PAY-${inv.id}`, date: dayText(n + 20), amount: rest, method: pick(['Cash', 'Digital']) },
        ];
        inv.tenderedAmount = cents(atTill + rest);
      } else {
        inv.creditAdded = rest;
        inv.tenderedAmount = atTill;
        inv.status = 'Unpaid / Partial';
        cust.balance = cents(cust.balance + rest);
      }
    }
    if (n % 11 === 0) {
      const inv = sale(n, { paymentMethod: 'Cash' });
      inv.isReversed = true;
      inv.status = 'Reversed';
      // Every other one on a later month's day, booked there.
      inv.reversedAt = n % 22 === 0 ? dayIso(n + 35, 10) : dayIso(n, 23);
      inv.reversedBy = 'owner';
    }
    if (n % 13 === 0) {
      const of = sales[sales.length - 1];
      creditNotes.push({
        id: creditNotes.length + 1,
        date: dayIso(n, 15),
        branch: HISTORY_BRANCH,
        type: 'FROM_INVOICE',
        originalInvoiceId: of.id,
        customerId: of.customerId,
        totalPayable: 10,
        profit: 2,
        taxAmount: 1,
        settlement: of.customerId ? 'Credit' : 'Cash',
        items: [],
      });
    }
    if (n % 17 === 0) {
      const cust = customers[n % 3];
      cust.creditAdjustments.push({
        source: 'customer_directory',
        date: dayIso(n, 9),
        paymentDate: dayText(n),
        adjustment: n % 34 === 0 ? 25 : -15,
        paymentMethod: pick(['Cash', 'Digital']),
      });
    }
    if (n % 3 === 0) {
      const product = PRODUCTS[n % PRODUCTS.length];
      const qty = 12 + (n % 24);
      logs.push({
        id: logs.length + 1,
        date: dayIso(n, pick([2, 22])),
        type: 'ADJUST_ADD',
        product: product.name,
        productId: product.id,
        qtyChange: qty,
        supplier: SUPPLIERS[n % 2],
        branch: HISTORY_BRANCH,
        cost: cents(qty * product.costPrice),
      });
    }
    if (n % 4 === 0) {
      const product = pick(PRODUCTS);
      logs.push({
        id: logs.length + 1,
        date: dayIso(n, 12),
        type: pick(['ADJUST_SUBTRACT', 'CN_RETURN', 'ADJUST_EDIT', 'SALE']),
        product: product.name,
        productId: product.id,
        qtyChange: -2,
        branch: HISTORY_BRANCH,
        cost: -cents(2 * product.costPrice),
      });
    }
  }
  // Customer 4 has been at zero for 40 days.
  customers[3].slimZeroSince = new Date(Date.parse(HISTORY_NOW) - 40 * 86400000).toISOString();
  // A yearly summary an earlier version left, before the seeded years.
  const summaries = [
    {
      id: 1,
      year: 2023,
      totalSales: 5000,
      totalProfit: 1000,
      totalTax: 400,
      taxIncl: 300,
      taxExcl: 100,
      creditExtended: 0,
      creditCollected: 50,
      cashInflows: 50,
      digitalInflows: 0,
      invoiceCount: 40,
    },
  ];
  return {
    products: PRODUCTS.map((p) => structuredClone(p)),
    customers,
    sales,
    creditNotes,
    logs,
    summaries,
    settings: { id: 1, archiveMonths: 12, slimMonths: 6 },
  };
}
