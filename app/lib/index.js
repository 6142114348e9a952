// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from './expose.js';
import { round2, roundQty, formatQtyNumber, formatCtnPcs } from './numbers.js';
import { zavDateSpec, zavLogsDateSpec, zavSpecToRange, zavSpecMatch } from './ranges.js';
import { getCustomerOverdueInfo } from './overdue.js';
import { generatePaymentId, zavGetArchiveMonths } from './records.js';

expose({
  round2,
  roundQty,
  formatQtyNumber,
  formatCtnPcs,
  getCustomerOverdueInfo,
  generatePaymentId,
  zavGetArchiveMonths,
  zavDateSpec,
  zavLogsDateSpec,
  zavSpecToRange,
  zavSpecMatch,
});
