// Invoices for the statistics read by key range: a shop whose invoice
// numbers follow their dates, and the same days restored with numbers
// shuffled against them (other totals, so the two are told apart).
const COUNT = 120;
const dateOf = (n) => new Date(Date.UTC(2026, 2, 1 + Math.floor(n / 10), 12, n % 10)).toISOString();
const invoice = (id, n, total) => ({
  id,
  date: dateOf(n),
  branch: 'Main Branch',
  customerId: null,
  paymentMethod: 'Cash',
  status: 'Paid',
  isReversed: false,
  totalPayable: total,
  tenderedAmount: total,
  taxMode: 'disabled',
  sidePayments: [],
  items: [],
});

/** Numbered in date order. */
export const ORDERED = Array.from({ length: COUNT }, (_, n) => invoice(n + 1, n, 100 + n));
/** The same dates, numbered out of their order (37 and 120 share no factor). */
export const SHUFFLED = Array.from({ length: COUNT }, (_, n) => invoice(((n * 37) % COUNT) + 1, n, 300 + n));

/** The dashboard's range and what its gross sales must read for a set of invoices. */
export const RANGE = { from: '2026-03-04', to: '2026-03-07' };
export const grossOf = (invoices) =>
  invoices
    .filter((s) => s.date.slice(0, 10) >= RANGE.from && s.date.slice(0, 10) <= RANGE.to)
    .reduce((a, s) => a + s.totalPayable, 0);
