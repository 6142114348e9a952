// The invoices register as CSV: every invoice its filters list (the whole
// range, not the page shown), amounts as plain numbers, dates as local days.
import { localDayKey } from '../../lib/ranges.js';
import { round2, safeFloat } from '../../lib/numbers.js';
import { nameText } from '../../lib/text.js';
import { csvText, csvFileName } from '../../lib/csv.js';
import { invoiceNumber } from '../../lib/records.js';
import { customerOf } from '../../store/customer-names.js';
import { say } from '../../shell/dom.js';
import { playSound } from '../../shell/sound.js';
import { zavToast } from '../../shell/toast.js';
import { zavSearchStart, zavSearchDone } from '../../shell/search-pill.js';
import { zavSaveTextFile } from '../../safety/index.js';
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
  const hasCustomer = sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== '';
  const c = hasCustomer ? customerOf(sale.customerId) : null;
  return [
    invoiceNumber(sale.id),
    localDayKey(sale.date),
    hasCustomer ? sale.customerId : '',
    c ? nameText(c.name) : hasCustomer ? '' : 'Walk-in',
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
    const invoices = await zavListedInvoices(f.text, f.date, f.credit);
    const name = csvFileName(f.text ? `Invoices_${f.text}` : 'Invoices', f.date, f.date);
    const { where } = await zavSaveTextFile(name, csvText(INVOICE_CSV_HEADER, invoices.map(invoiceCsvRow)));
    zavToast(`CSV saved to ${where} ✅`, 'success');
  } catch (err) {
    playSound('error');
    say('CSV export failed:\n' + (err?.message || err));
  } finally {
    zavSearchDone(true);
  }
}
