// The reports as spreadsheet rows: every record of the generated report,
// amounts as plain numbers and dates as local ISO days.
import { localDayKey } from '../../lib/ranges.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { nameText } from '../../lib/text.js';
import { customerOf } from '../../store/customer-names.js';

const nameOf = (id) => {
  const c = customerOf(id);
  return c ? nameText(c.name) : id === null || id === undefined || id === '' ? 'Walk-in' : '';
};
const money = (v) => round2(safeFloat(v));
const key = (id) => (id === null || id === undefined || id === '' ? '' : id);

/** {header, row(record)} of each report type. */
export const REPORT_CSV = Object.freeze({
  sales: {
    title: 'Sales_Report',
    header: ['Invoice', 'Date', 'Customer ID', 'Customer', 'Total', 'Payment Method'],
    row: (inv) => [
      `ZAV-${inv.id}`,
      localDayKey(inv.date),
      key(inv.customerId),
      nameOf(inv.customerId),
      money(inv.totalPayable),
      inv.paymentMethod || '',
    ],
  },
  profit: {
    title: 'Profit_Report',
    header: ['Invoice', 'Date', 'Customer ID', 'Customer', 'Total', 'Profit'],
    row: (inv) => [
      `ZAV-${inv.id}`,
      localDayKey(inv.date),
      key(inv.customerId),
      nameOf(inv.customerId),
      money(inv.totalPayable),
      money(inv.profit),
    ],
  },
  credit: {
    title: 'Outstanding_Credits',
    header: ['Customer ID', 'Customer', 'Outlet', 'Balance'],
    row: (c) => [c.id, nameText(c.name), c.outletName || '', money(c.balance)],
  },
  creditnotes: {
    title: 'Credit_Notes_Report',
    header: ['Credit Note', 'Date', 'Customer ID', 'Customer', 'Value', 'Type', 'Original Invoice', 'Settlement', 'By'],
    row: (cn) => [
      `CN-${String(cn.id).padStart(6, '0')}`,
      localDayKey(cn.date),
      key(cn.customerId),
      nameOf(cn.customerId),
      -money(cn.totalPayable),
      cn.type || '',
      cn.originalInvoiceId ? `ZAV-${cn.originalInvoiceId}` : '',
      cn.settlement || '',
      cn.createdBy || '',
    ],
  },
});
