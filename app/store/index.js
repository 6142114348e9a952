// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose, exposeFields } from '../lib/expose.js';
import { addStockBatch, deductStockBatches, getExpiringProducts, getNearestExpiry } from './batches.js';
import {
  zavCursorEach,
  getRecentFromIndex,
  getRecentLogs,
  zavCountSalesRange,
  zavCountCreditNotesRange,
  zavCountLogsRange,
  zavLoadSalesRange,
  zavLoadCreditNotesRange,
  zavLoadLogsRange,
  zavLoadCustomerSales,
  zavLoadSalesForStats,
  zavLoadPurchaseLogs,
  zavDsReadBatch,
  zavDsMaxKey,
  getCachedSales,
  getCachedCreditNotes,
} from './db-read.js';
import { invalidateCache } from './cache.js';
import { initDB, dbTx, zavIdbReq, zavDbFault } from './db.js';
import { zavGetDeadStockData } from './dead-stock.js';
import {
  priceMode,
  computeTaxTotals,
  zavLineFinalAmount,
  zavApplySpecial,
  applyLineDiscount,
  getPosWholesaleDiscountPct,
  zavDesCtn,
  zavDesPcs,
  zavB2CForced,
  zavB2CActive,
} from './pricing.js';
import {
  isLtoActive,
  normalizeLtoExpiry,
  getActiveFreeLto,
  getActiveCtnOffLto,
  getFreeProductId,
  computeFreePiecesFromItems,
  getSaleFreePieces,
} from './promotions.js';
import { zavSlimSale, ZAV_DASH_MAX_INVOICES, ZAV_CN_REPORT_MAX, ZAV_LOGS_MAX_RANGE } from './slim.js';
import { getAlignedPeriodStats, zavChartBuckets } from './stats.js';
import { getTaxRateInfo } from './tax.js';
import { zavKeysFollowDates } from './key-order.js';

exposeFields(priceMode);
expose({
  invalidateCache,
  zavDbFault,
  addStockBatch,
  deductStockBatches,
  getExpiringProducts,
  getNearestExpiry,
  zavCursorEach,
  getRecentFromIndex,
  getRecentLogs,
  zavCountSalesRange,
  zavCountCreditNotesRange,
  zavCountLogsRange,
  zavLoadSalesRange,
  zavLoadCreditNotesRange,
  zavLoadLogsRange,
  zavLoadCustomerSales,
  zavLoadSalesForStats,
  zavLoadPurchaseLogs,
  zavDsReadBatch,
  zavDsMaxKey,
  getCachedSales,
  getCachedCreditNotes,
  initDB,
  dbTx,
  zavIdbReq,
  zavGetDeadStockData,
  computeTaxTotals,
  zavLineFinalAmount,
  zavApplySpecial,
  applyLineDiscount,
  getPosWholesaleDiscountPct,
  zavDesCtn,
  zavDesPcs,
  zavB2CForced,
  zavB2CActive,
  isLtoActive,
  normalizeLtoExpiry,
  getActiveFreeLto,
  getActiveCtnOffLto,
  getFreeProductId,
  computeFreePiecesFromItems,
  getSaleFreePieces,
  zavSlimSale,
  ZAV_DASH_MAX_INVOICES,
  ZAV_CN_REPORT_MAX,
  ZAV_LOGS_MAX_RANGE,
  getAlignedPeriodStats,
  zavChartBuckets,
  getTaxRateInfo,
  zavKeysFollowDates,
});
