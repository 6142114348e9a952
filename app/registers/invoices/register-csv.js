// The invoices register as CSV: every invoice its filters list (the whole
// range, not the page shown), amounts as plain numbers, dates as local days.
import { localDayKey } from '../../lib/ranges.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { csvFileName } from '../../lib/csv.js';
import { invoiceNumber } from '../../lib/records.js';
import { customerCsvName } from '../../store/customer-names.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { zavSaveCsv } from '../../safety/index.js';
import { zavListedInvoices } from '../invoice-query.js';
import { isReversed } from '../invoice-flags.js';
import { filters } from './register-view.js';

export const INVOICE_CSV_HEADER = Object.freeze([
  'Invoice',
  'Date',
  'Customer ID',
  'Customer',
  'Total',
  'Payment Method',
  'Credit Owed',
  'Status',
  'Reversed',
]);

/** One invoice as a CSV row. */
export function invoiceCsvRow(sale) {
  return [
    invoiceNumber(sale.id),
    localDayKey(sale.date),
    sale.customerId ?? '',
    customerCsvName(sale.customerId),
    round2(safeFloat(sale.totalPayable)),
    sale.paymentMethod || '',
    round2(safeFloat(sale.creditAdded)),
    sale.status || '',
    isReversed(sale) ? 'yes' : '',
  ];
}

/** Exports what the register's filters list. */
export async function exportInvoicesCsv() {
  const f = filters();
  zavSearchStart('Preparing CSV...');
  try {
    const name = csvFileName(f.text ? `Invoices_${f.text}` : 'Invoices', f.date, f.date);
    await zavSaveCsv(name, INVOICE_CSV_HEADER, async () =>
      (await zavListedInvoices(f.text, f.date, f.credit)).map(invoiceCsvRow),
    );
  } finally {
    zavSearchDone(true);
  }
}
