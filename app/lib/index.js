// The names this folder puts on window: the operations markup handlers,
// host callbacks and support at the console call by name.
import { expose } from './expose.js';
import { zavDecodeBarcode, zavBcConfirmer, zavBcFrameSize } from './barcode/decoder.js';
import { safeFloat, round2, roundQty, formatQtyNumber, formatCtnPcs, formatCustomerId } from './numbers.js';
import { getCustomerOverdueInfo } from './overdue.js';
import { generatePaymentId, normaliseRecord, productSnapshot } from './records.js';
import { esc, debounce, fmtDate, fmtDateTime } from './text.js';

expose({
  zavDecodeBarcode,
  zavBcConfirmer,
  zavBcFrameSize,
  safeFloat,
  round2,
  roundQty,
  formatQtyNumber,
  formatCtnPcs,
  formatCustomerId,
  getCustomerOverdueInfo,
  generatePaymentId,
  normaliseRecord,
  productSnapshot,
  esc,
  debounce,
  fmtDate,
  fmtDateTime,
});
