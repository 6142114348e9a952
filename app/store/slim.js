// The size limits of the screens that read ranges, and the slim invoice
// those screens read.

/** Invoices the dashboard will load for one range. */
export const ZAV_DASH_MAX_INVOICES = 50000;
/** Credit notes the credit note report will load for one range. */
export const ZAV_CN_REPORT_MAX = 50000;
/** Stock log entries the stock log screen will load for one range. */
export const ZAV_LOGS_MAX_RANGE = 100000;

export { zavSlimSale } from '../lib/slim-sale.js';
