// Reading credit notes without loading the whole store: one page of the
// register, the notes of one invoice, the notes of one customer.

import { state } from '../../store/state.js';
import { dbTx, isFallbackMode } from '../../store/db.js';
import { readTx } from '../../store/db-batch.js';
import { zavPagedNewest } from '../../store/db-page.js';
import { getCachedCreditNotes } from '../../store/db-read.js';
import { creditNoteNumber } from '../../lib/records.js';
import { localDayKey, localDayBounds } from '../../lib/ranges.js';
import { emit, EVENTS } from '../../lib/events.js';

const CN_PAGE_SIZE = 50;
const CN_TEXT_SCAN_LIMIT = 20000;
const HIGH = '\uffff';

const noDb = () => isFallbackMode() || !state.db;
const newestFirst = (a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : (b.id ?? 0) - (a.id ?? 0));

/** Whether a note passes the register's text, date and type filters. */
export function cnMatches(note, { text = '', date = '', type = 'ALL' } = {}) {
  if (!note) return false;
  const t = String(text || '')
    .trim()
    .toLowerCase();
  if (t) {
    const hay = [
      creditNoteNumber(note.id).toLowerCase(),
      String(note.originalInvoiceNumber || '').toLowerCase(),
      note.customerId !== null && note.customerId !== undefined && note.customerId !== ''
        ? `cust-${note.customerId}`
        : '',
    ];
    if (!hay.some((h) => h.includes(t))) return false;
  }
  if (date && localDayKey(note.date) !== date) return false;
  return type === 'ALL' || !type || note.type === type;
}

function pageOf(list, page) {
  const totalPages = Math.max(1, Math.ceil(list.length / CN_PAGE_SIZE));
  const p = Math.min(Math.max(1, Math.floor(Number(page) || 1)), totalPages);
  return { rows: list.slice((p - 1) * CN_PAGE_SIZE, p * CN_PAGE_SIZE), total: list.length, totalPages, page: p };
}

// Records of an index key (or range), newest first; without the index the cached list filtered.
async function byIndex(indexName, keyOrRange, test) {
  const out = await readTx('credit_notes', (store, resolve, reject) => {
    if (!store.indexNames.contains(indexName)) {
      resolve(null);
      return;
    }
    const req = store.index(indexName).getAll(keyOrRange);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
  if (out) return out;
  return (await getCachedCreditNotes()).filter(test);
}

/** The credit notes of invoice `invoiceId`; rejects when they cannot be read. */
export async function zavGetCreditNotesForInvoice(invoiceId) {
  const id = Number(invoiceId);
  const same = (n) => Number(n?.originalInvoiceId) === id;
  if (noDb()) return (await getCachedCreditNotes()).filter(same);
  return byIndex('originalInvoiceId', id, same);
}

/** The credit notes of customer `customerId`. */
export async function zavGetCreditNotesForCustomer(customerId) {
  const id = Number(customerId);
  const same = (n) => Number(n?.customerId) === id;
  if (noDb()) return (await getCachedCreditNotes()).filter(same);
  return byIndex('customerId', id, same);
}

// Walks an index backwards over `range`: skips `skip` matches, keeps `take`, counts all (up to `limit` read).
function walkBack(indexName, range, { test, skip, take, limit }) {
  return readTx('credit_notes', (store, resolve, reject) => {
    const source = store.indexNames.contains(indexName) ? store.index(indexName) : store;
    const req = source.openCursor(range, 'prev');
    const rows = [];
    let total = 0;
    let read = 0;
    req.onsuccess = () => {
      const c = req.result;
      if (!c) return resolve({ rows, total, stopped: false });
      read += 1;
      if (limit && read > limit) return resolve({ rows, total, stopped: true });
      if (!test || test(c.value)) {
        if (total >= skip && rows.length < take) rows.push(c.value);
        total += 1;
      }
      c.continue();
    };
    req.onerror = () => reject(req.error);
  });
}

// Each newer page query ends the background count of an older one.
let pageSeq = 0;

// One page by cursor at once; its count follows unless already known.
async function indexPaged(indexName, spec, page, { seq, filter }) {
  const got = await zavPagedNewest('credit_notes', indexName, spec, page, CN_PAGE_SIZE, {
    current: () => seq === pageSeq,
  });
  if (!got) return pageOf((await getCachedCreditNotes()).filter((n) => cnMatches(n, filter)).sort(newestFirst), page);
  if (got.total !== null) return { rows: got.rows, total: got.total, totalPages: got.totalPages, page: got.page };
  return { rows: got.rows, total: null, totalPages: got.page, page: got.page, counting: got.counting };
}

/**
 * One page of the register: {rows, total, totalPages, page}. `type` is
 * "ALL", "FROM_INVOICE" or "INDEPENDENT"; `date` a "YYYY-MM-DD" day. A
 * page read before its count has total null and `counting`, which resolves
 * to {total, totalPages} (null once a newer page was asked for).
 */
export async function zavGetCreditNotePage(text, date, type, page) {
  const seq = ++pageSeq;
  const t = String(text || '')
    .trim()
    .toLowerCase();
  const filter = { text: t, date: date || '', type: type || 'ALL' };
  const dateOnly = { ...filter, text: '' };
  const IDB = globalThis.IDBKeyRange;
  if (noDb()) {
    const all = (await getCachedCreditNotes()).filter((n) => cnMatches(n, filter)).sort(newestFirst);
    return pageOf(all, page);
  }
  let m = /^cn-(\d{6})$/.exec(t);
  if (m) {
    const note = await dbTx('credit_notes', 'readonly', (s) => s.get(Number(m[1])));
    const rows = note && cnMatches(note, dateOnly) ? [note] : [];
    return { rows, total: rows.length, totalPages: 1, page: 1 };
  }
  m = /^zav-(\d+)$/.exec(t);
  if (m) {
    const list = await zavGetCreditNotesForInvoice(Number(m[1]));
    return pageOf(list.filter((n) => cnMatches(n, dateOnly)).sort(newestFirst), page);
  }
  m = /^cust-(\d+)$/.exec(t) || /^(\d{6,})$/.exec(t);
  if (m && Number.isSafeInteger(Number(m[1])) && Number(m[1]) > 0) {
    const list = await zavGetCreditNotesForCustomer(Number(m[1]));
    return pageOf(list.filter((n) => cnMatches(n, dateOnly)).sort(newestFirst), page);
  }
  const day = filter.date;
  // A day is the stored times from its local midnight up to the next one.
  const bounds = localDayBounds(day);
  const [lo, hi] = bounds ? [bounds.lo, bounds.hi] : [day, day + HIGH];
  if (!t && filter.type !== 'ALL') {
    const spec = { lo: [filter.type, lo], hi: [filter.type, hi], hiOpen: Boolean(bounds) };
    return indexPaged('type_date', spec, page, { seq, filter });
  }
  if (!t) return indexPaged('date', day ? { lo, hi, hiOpen: Boolean(bounds) } : null, page, { seq, filter });
  const range = bounds ? IDB.bound(bounds.lo, bounds.hi, false, true) : day ? IDB.bound(day, day + HIGH) : null;
  const want = Math.max(1, Math.floor(Number(page) || 1));
  let res = await walkBack('date', range, {
    test: (n) => cnMatches(n, filter),
    skip: (want - 1) * CN_PAGE_SIZE,
    take: CN_PAGE_SIZE,
    limit: CN_TEXT_SCAN_LIMIT,
  });
  if (res.stopped) {
    emit(
      EVENTS.notice,
      `Search stopped after ${CN_TEXT_SCAN_LIMIT.toLocaleString()} credit notes. Narrow it with a date or a number.`,
      'warning',
      6000,
    );
  }
  const totalPages = Math.max(1, Math.ceil(res.total / CN_PAGE_SIZE));
  if (want > totalPages && res.total) {
    res = await walkBack('date', range, {
      test: (n) => cnMatches(n, filter),
      skip: (totalPages - 1) * CN_PAGE_SIZE,
      take: CN_PAGE_SIZE,
      limit: CN_TEXT_SCAN_LIMIT,
    });
  }
  return { rows: res.rows, total: res.total, totalPages, page: Math.min(want, totalPages) };
}
