// The invoice register's page query: an exact number, a customer, the credit
// invoices, a day or a free-text search, each through the key or index that
// answers it without loading the whole sales store. No DOM here.
import { state } from '../store/state.js';
import { dbTx, isFallbackMode } from '../store/db.js';
import { zavCursorEach } from '../store/db-read.js';
import { zavPagedNewest, zavWalkNewest } from '../store/db-page.js';
import { zavSlimSale } from '../store/slim.js';
import { customersNamed } from '../store/customer-names.js';
import { zavDateSpec, localDayKey } from '../lib/ranges.js';
import { emit, EVENTS } from '../lib/events.js';

const INVOICE_PAGE_SIZE = 50;
/** A free-text search reads at most this many of the newest invoices. */
export const ZAV_SEARCH_SCAN_LIMIT = 20000;

const pagesFor = (total) => Math.max(1, Math.ceil(total / INVOICE_PAGE_SIZE));
const clampPage = (page, pages) => Math.min(Math.max(1, Math.floor(Number(page) || 1)), pages);

let lastNotice = null;

/** Tells the user once per search that only the newest records were searched. */
export function zavScanLimitNotice(kind, key, limit = ZAV_SEARCH_SCAN_LIMIT) {
  const mark = `${kind}|${key}`;
  if (mark === lastNotice) return false;
  lastNotice = mark;
  emit(
    EVENTS.notice,
    `Searched the latest ${limit.toLocaleString()} ${kind} only.\nFor older ones, type the exact number (e.g. ZAV-123) or pick a date range.`,
    'info',
    8000,
  );
  return true;
}

/**
 * The test every path applies: text (on "zav-<key>", "cust-<key>" and the
 * customers `named` by it: a set of customer keys), day and credit filter.
 */
export function invoiceMatcher(text, date, credit, named = new Set()) {
  const q = String(text || '').toLowerCase();
  const day = String(date || '');
  const creditOnly = credit === 'CREDIT';
  return (sale) => {
    if (!sale) return false;
    if (q) {
      const byNumber = `zav-${sale.id}`.includes(q);
      const hasCustomer = sale.customerId !== null && sale.customerId !== undefined && sale.customerId !== '';
      const byCustomer = hasCustomer && (`cust-${sale.customerId}`.includes(q) || named.has(Number(sale.customerId)));
      if (!byNumber && !byCustomer) return false;
    }
    if (day && localDayKey(sale.date) !== day) return false;
    if (creditOnly && sale.paymentMethod !== 'Credit') return false;
    return true;
  };
}

const byDateNewest = (a, b) => {
  const x = String(a?.date || '');
  const y = String(b?.date || '');
  if (x < y) return 1;
  if (x > y) return -1;
  return (b?.id ?? 0) - (a?.id ?? 0);
};

function pageOfList(matches, page) {
  const totalPages = pagesFor(matches.length);
  const p = clampPage(page, totalPages);
  const start = (p - 1) * INVOICE_PAGE_SIZE;
  const invoices = matches
    .sort(byDateNewest)
    .slice(start, start + INVOICE_PAGE_SIZE)
    .map(zavSlimSale);
  return { invoices, total: matches.length, totalPages, page: p, path: 'list' };
}

/** Customers a name search reads through the customer index; more go through the text scan. */
export const NAMED_BY_INDEX = 50;

// Text that no invoice number can hold: no digit, and not part of "zav-".
const onlyNames = (q) => !/\d/.test(q) && !'zav-'.includes(q);

/**
 * What the register's filters ask for, worked out once for a page and for
 * the export: the text and day, the test of every path, an exact invoice
 * number, and the customers whose invoices the customer index reads.
 */
function registerQuery(text, date, credit) {
  const q = String(text || '')
    .trim()
    .toLowerCase();
  const day = String(date || '').trim();
  const named = customersNamed(q);
  const m = /^zav-(\d+)$/.exec(q);
  const number = m && Number.isSafeInteger(Number(m[1])) ? Number(m[1]) : null;
  const customer = customerKeyOf(q);
  // Text that only names customers: their invoices through the customer
  // index, the whole history rather than the newest the text scan reads.
  let byCustomer = null;
  if (customer !== null) byCustomer = { keys: [customer], path: 'customer' };
  else if (named.size > 0 && named.size <= NAMED_BY_INDEX && onlyNames(q))
    byCustomer = { keys: [...named], path: 'customer-name' };
  return { q, day, test: invoiceMatcher(q, day, credit, named), number, byCustomer };
}

async function customersMatches(keys, day, credit) {
  const matches = [];
  const keep = invoiceMatcher('', day, credit);
  for (const key of keys) {
    await zavCursorEach('sales', 'customerId', { eq: key }, (sale) => {
      if (keep(sale)) matches.push(zavSlimSale(sale));
    });
  }
  return matches;
}

const customersInvoices = async (keys, day, credit, page) =>
  pageOfList(await customersMatches(keys, day, credit), page);

/** The customer key that the text asks for ("cust-5", or six or more digits alone), or null. */
function customerKeyOf(q) {
  const m = /^cust-(\d+)$/.exec(q) || /^(\d{6,})$/.exec(q);
  if (!m) return null;
  const n = Number(m[1]);
  return Number.isSafeInteger(n) && n > 0 ? n : null;
}

async function exactNumber(id, test, page) {
  const sale = await dbTx('sales', 'readonly', (s) => s.get(id));
  const hit = sale && test(sale) ? sale : null;
  return {
    invoices: hit && Number(page) <= 1 ? [zavSlimSale(hit)] : [],
    total: hit ? 1 : 0,
    totalPages: 1,
    page: Math.max(1, Math.floor(Number(page) || 1)),
    path: 'number',
  };
}

// The page by cursor at once; its count follows unless already known.
async function indexPaged(indexName, spec, page, path, current) {
  const got = await zavPagedNewest('sales', indexName, spec, page, INVOICE_PAGE_SIZE, { map: zavSlimSale, current });
  if (!got) return null;
  const { rows, total, totalPages, counting } = got;
  if (total !== null) return { invoices: rows, total, totalPages, page: got.page, path };
  return { invoices: rows, total: null, totalPages: got.page, page: got.page, path, counting };
}

async function walkTested(spec, test, page, { text, notice, scanLimit }) {
  const p = Math.max(1, Math.floor(Number(page) || 1));
  const skip = (p - 1) * INVOICE_PAGE_SIZE;
  const invoices = [];
  let matched = 0;
  let scanned = 0;
  let limited = false;
  const walked = await zavWalkNewest('sales', 'date', spec, (sale) => {
    scanned += 1;
    if (text && scanned > scanLimit) {
      limited = true;
      return false;
    }
    if (!test(sale)) return true;
    matched += 1;
    if (matched > skip && invoices.length < INVOICE_PAGE_SIZE) invoices.push(zavSlimSale(sale));
    return true;
  });
  if (walked === null) return null;
  if (limited) notice('invoices', text, scanLimit);
  const totalPages = pagesFor(matched);
  if (p > totalPages) return walkTested(spec, test, totalPages, { text, notice: () => {}, scanLimit });
  return { invoices, total: matched, totalPages, page: p, path: 'walk', limited };
}

/** Records the background count reads per transaction, so sales can be saved in between. */
const ZAV_COUNT_BATCH = 2000;

// Each newer query ends the background count of an older one.
let countSeq = 0;

/**
 * Walks at most `max` records newest first that come after `after` ({date,
 * id}, the last one seen, or null), calling `fn`; `fn` returning false halts.
 * {n, last, halted, more (a record beyond `max` exists)} or null without the index.
 */
async function walkBatch(spec, after, max, fn) {
  const from = after ? { ...(spec || {}), hi: after.date } : spec;
  let n = 0;
  let last = after;
  let halted = false;
  let more = false;
  const walked = await zavWalkNewest('sales', 'date', from, (sale) => {
    // Same-date records already seen come first in the resumed range.
    if (after && sale.date === after.date && sale.id >= after.id) return true;
    if (n >= max) {
      more = true;
      return false;
    }
    n += 1;
    last = { date: sale.date, id: sale.id };
    if (fn(sale) === false) halted = true;
    return !halted;
  });
  return walked === null ? null : { n, last, halted, more };
}

/**
 * The first page of a free-text search as soon as a page of matches is found;
 * when more records remain, `counting` resolves later to the final {total,
 * totalPages, limited} (null when a newer query or `alive()` ended it).
 */
async function firstTextPage(spec, test, { text, notice, alive, scanLimit, countBatch }) {
  const seq = countSeq;
  const current = () => seq === countSeq && alive();
  const invoices = [];
  let matched = 0;
  let scanned = 0;
  const visit = (sale) => {
    scanned += 1;
    if (!test(sale)) return;
    matched += 1;
    if (invoices.length < INVOICE_PAGE_SIZE) invoices.push(zavSlimSale(sale));
  };
  const first = await walkBatch(spec, null, scanLimit, (sale) => {
    visit(sale);
    return invoices.length < INVOICE_PAGE_SIZE;
  });
  if (first === null) return null;
  const page = { invoices, page: 1, path: 'walk', scanned };
  if (!first.halted) {
    if (first.more) notice('invoices', text, scanLimit);
    return { ...page, total: matched, totalPages: pagesFor(matched), limited: first.more };
  }
  const count = async () => {
    let last = first.last;
    for (;;) {
      if (!current()) return null;
      const b = await walkBatch(spec, last, Math.min(countBatch, scanLimit - scanned), (sale) => {
        visit(sale);
      });
      if (b === null || !current()) return null;
      last = b.last;
      if (!b.more || scanned >= scanLimit) {
        const limited = b.more && scanned >= scanLimit;
        if (limited) notice('invoices', text, scanLimit);
        return { total: matched, totalPages: pagesFor(matched), limited };
      }
    }
  };
  const counting = count().catch((err) => {
    console.warn('Invoice search count failed:', err);
    return null;
  });
  return { ...page, total: matched, totalPages: 1, limited: false, counting };
}

/**
 * One page of the register: {invoices (slim, newest first), total,
 * totalPages, page (the page actually shown), path}. A page read before its
 * count has total null and `counting`, which resolves to {total, totalPages}
 * (null when a newer query or `alive()` ended it).
 * @param {string} text search text
 * @param {string} date "YYYY-MM-DD" or ""
 * @param {'ALL'|'CREDIT'} credit
 * @param {number} page
 * @param {{notice?:Function, alive?:()=>boolean, scanLimit?:number, countBatch?:number}} [options] who is told
 *   of a cut search, whether the load still counts, how many records a free-text
 *   search reads at most and per background batch
 */
export async function zavGetInvoiceHistoryPage(
  text,
  date,
  credit,
  page,
  {
    notice = zavScanLimitNotice,
    alive = () => true,
    scanLimit = ZAV_SEARCH_SCAN_LIMIT,
    countBatch = ZAV_COUNT_BATCH,
  } = {},
) {
  countSeq += 1;
  const seq = countSeq;
  const current = () => seq === countSeq && alive();
  const { q, day, test, number, byCustomer } = registerQuery(text, date, credit);
  if (isFallbackMode() || !state.db) {
    const all = await dbTx('sales', 'readonly', (s) => s.getAll());
    return pageOfList(all.filter(test), page);
  }
  if (number !== null) return exactNumber(number, test, page);
  if (credit === 'CREDIT' && !q && !day) {
    const got = await indexPaged('paymentMethod', { eq: 'Credit' }, page, 'credit', current);
    if (got) return got;
  }
  if (byCustomer) return { ...(await customersInvoices(byCustomer.keys, day, credit, page)), path: byCustomer.path };
  const spec = zavDateSpec(day, day);
  if (!q && credit !== 'CREDIT') {
    const got = await indexPaged('date', spec, page, day ? 'day' : 'all', current);
    if (got) return got;
  } else {
    const first = q && Math.floor(Number(page) || 1) <= 1;
    const got = first
      ? await firstTextPage(spec, test, { text: q, notice, alive, scanLimit, countBatch })
      : await walkTested(spec, test, page, { text: q, notice, scanLimit });
    if (got) return got;
  }
  // A store without the date index: the whole list, as in fallback mode.
  const all = await dbTx('sales', 'readonly', (s) => s.getAll());
  return pageOfList(all.filter(test), page);
}

/**
 * Every invoice the register lists for these filters, newest first, as slim
 * copies: its export reads the whole range through the same test and
 * indexes as the pages, without the text search's scan limit.
 */
export async function zavListedInvoices(text, date, credit) {
  const { day, test, number, byCustomer } = registerQuery(text, date, credit);
  const newest = (list) => list.sort(byDateNewest).map(zavSlimSale);
  if (isFallbackMode() || !state.db) return newest((await dbTx('sales', 'readonly', (s) => s.getAll())).filter(test));
  if (number !== null) {
    const sale = await dbTx('sales', 'readonly', (s) => s.get(number));
    return sale && test(sale) ? [zavSlimSale(sale)] : [];
  }
  if (byCustomer) return newest(await customersMatches(byCustomer.keys, day, credit));
  const out = [];
  const walked = await zavWalkNewest('sales', 'date', zavDateSpec(day, day), (sale) => {
    if (test(sale)) out.push(zavSlimSale(sale));
    return true;
  });
  if (walked === null) return newest((await dbTx('sales', 'readonly', (s) => s.getAll())).filter(test));
  return out;
}
