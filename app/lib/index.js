// The names this folder puts on window: the operations markup handlers,
// host callbacks and support at the console call by name.
import { expose } from './expose.js';
import { zavDecodeBarcode, zavBcConfirmer, zavBcFrameSize } from './barcode/decoder.js';
import {
  formatMoney,
  safeFloat,
  round2,
  roundQty,
  formatQtyNumber,
  formatCtnPcs,
  formatCustomerId,
} from './numbers.js';
import { zavDateSpec, zavLogsDateSpec, zavSpecToRange, zavSpecMatch } from './ranges.js';
import { getCustomerOverdueInfo } from './overdue.js';
import { generatePaymentId, normaliseRecord, productSnapshot, zavGetArchiveMonths } from './records.js';
import { esc, nameText, debounce, fmtDate, fmtDateTime } from './text.js';

expose({
  zavDecodeBarcode,
  zavBcConfirmer,
  zavBcFrameSize,
  formatMoney,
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
  zavGetArchiveMonths,
  zavDateSpec,
  zavLogsDateSpec,
  zavSpecToRange,
  zavSpecMatch,
  esc,
  nameText,
  debounce,
  fmtDate,
  fmtDateTime,
});
