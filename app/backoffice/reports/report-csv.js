// The reports as spreadsheet rows: every record of the generated report,
// amounts as plain numbers and dates as local ISO days.
import { localDayKey } from '../../lib/ranges.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { nameText } from '../../lib/text.js';
import { invoiceNumber } from '../../lib/records.js';
import { customerCsvName } from '../../store/customer-names.js';
import { CN_CSV_HEADER, creditNoteCsvRow } from '../../registers/index.js';

const money = (v) => round2(safeFloat(v));
const INVOICE_COLUMNS = ['Invoice', 'Date', 'Customer ID', 'Customer', 'Total'];

// The columns a sales and a profit row share, then the report's own.
const invoiceCells = (inv, last) => [
  invoiceNumber(inv.id),
  localDayKey(inv.date),
  inv.customerId ?? '',
  customerCsvName(inv.customerId),
  money(inv.totalPayable),
  last,
];

/** {header, row(record)} of each report type. */
export const REPORT_CSV = Object.freeze({
  sales: {
    title: 'Sales_Report',
    header: [...INVOICE_COLUMNS, 'Payment Method'],
    row: (inv) => invoiceCells(inv, inv.paymentMethod || ''),
  },
  profit: {
    title: 'Profit_Report',
    header: [...INVOICE_COLUMNS, 'Profit'],
    row: (inv) => invoiceCells(inv, money(inv.profit)),
  },
  credit: {
    title: 'Outstanding_Credits',
    header: ['Customer ID', 'Customer', 'Outlet', 'Balance'],
    row: (c) => [c.id, nameText(c.name), c.outletName || '', money(c.balance)],
  },
  creditnotes: { title: 'Credit_Notes_Report', header: CN_CSV_HEADER, row: creditNoteCsvRow },
});
