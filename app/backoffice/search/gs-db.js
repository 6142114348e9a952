// The global search's database sources: invoices by number, by day and of
// the best customers, drafts, credit notes and users. The lists it scans
// are kept for 15 seconds; exact look-ups go to the store every time.
import { dbTx, isFallbackMode } from '../../store/db.js';
import { state, UI_PAGE_SIZE } from '../../store/state.js';
import { zavCursorEach, getRecentFromIndex } from '../../store/db-read.js';
import { getAllUsers } from '../../auth/accounts.js';
import { on, EVENTS } from '../../lib/events.js';
import { zavDateSpec } from '../../lib/ranges.js';
import { formatCustomerId, formatMoney } from '../../lib/numbers.js';
import { invoiceNumber, creditNoteNumber, WALK_IN } from '../../lib/records.js';
import { fmtDate } from '../../lib/text.js';
import { scoreFields, best, low, searchesRecords } from './gs-score.js';
import { GS_SCAN_LIMIT } from './gs-local.js';

export const GS_LIST_TTL_MS = 15000;
export const GS_CN_LIMIT = 5000;

const lists = new Map(); // store -> {at, value: {rows, total}}

/** Drops the kept lists (every one, or that of `store`). */
export function dropSearchLists(store) {
  if (store) lists.delete(store);
  else lists.clear();
}
on(EVENTS.storeWritten, (names) => (names || []).forEach((n) => lists.delete(n)));

async function keptList(store, read, now = Date.now()) {
  const held = lists.get(store);
  if (held && now - held.at < GS_LIST_TTL_MS) return held.value;
  const value = await read();
  lists.set(store, { at: now, value });
  return value;
}

// The newest `limit` records of a store and how many it holds.
async function newestOf(store, limit) {
  const [rows, total] = await Promise.all([
    getRecentFromIndex(store, null, limit),
    dbTx(store, 'readonly', (s) => s.count()),
  ]);
  return { rows, total: Number(total) || rows.length };
}

// A customer's newest invoices by key, without reading the others.
async function newestOfCustomer(customerId, n) {
  if (isFallbackMode() || !state.db) {
    const all = [];
    await zavCursorEach('sales', 'customerId', { eq: customerId }, (r) => all.push(r));
    return all.sort((a, b) => b.id - a.id).slice(0, n);
  }
  return dbTx(
    'sales',
    'readonly',
    (s) =>
      new Promise((resolve, reject) => {
        const out = [];
        const req = s.index('customerId').openCursor(globalThis.IDBKeyRange.only(customerId), 'prev');
        req.onsuccess = () => {
          const c = req.result;
          if (!c || out.length >= n) return resolve(out);
          out.push(c.value);
          c.continue();
        };
        req.onerror = () => reject(req.error);
      }),
  );
}

/** The database's readers; tests may give their own. */
export const DB_READERS = {
  invoice: (id) => dbTx('sales', 'readonly', (s) => s.get(id)),
  invoicesOfDay: async (day, n) => {
    const out = [];
    await zavCursorEach('sales', 'date', zavDateSpec(day, day), (r) => out.push(r) < n);
    return out;
  },
  newestOfCustomer,
  creditNote: (id) => dbTx('credit_notes', 'readonly', (s) => s.get(id)),
  drafts: () => keptList('drafts', () => newestOf('drafts', GS_SCAN_LIMIT)),
  creditNotes: () => keptList('credit_notes', () => newestOf('credit_notes', GS_CN_LIMIT)),
  users: () => keptList('users', async () => ({ rows: await getAllUsers(), total: null })),
};

/** "5", "zav5", "ZAV-5", "# 5": the invoice key asked for, or null. */
export function invoiceKeyOf(query) {
  const m = /^(?:zav)?[\s#-]*(\d+)$/i.exec(String(query ?? '').trim());
  const n = m ? Number(m[1]) : NaN;
  return Number.isSafeInteger(n) ? n : null;
}

/** "CN12", "cn-000012": the credit note key asked for, or null. */
export function creditNoteKeyOf(query) {
  const m = /^cn[\s#-]*(\d+)$/i.exec(String(query ?? '').trim());
  const n = m ? Number(m[1]) : NaN;
  return Number.isSafeInteger(n) ? n : null;
}

const hasCustomer = (r) => r && r.customerId !== null && r.customerId !== undefined && r.customerId !== '';

function invoiceResult(sale, score, symbol) {
  const who = hasCustomer(sale) ? `CUST-${formatCustomerId(sale.customerId)}` : WALK_IN;
  return {
    kind: 'invoice',
    score,
    title: invoiceNumber(sale.id),
    subtitle: [fmtDate(sale.date), who, formatMoney(sale.totalPayable, symbol), sale.paymentMethod]
      .filter(Boolean)
      .join(' · '),
    view: 'invoices',
    go: { invoice: sale.id },
    icon: 'fa-file-invoice',
    ...(sale.status && sale.status !== 'Paid' ? { badge: sale.status, tone: 'amber' } : {}),
  };
}

function cnResult(cn, score, symbol) {
  return {
    kind: 'cn',
    score,
    title: creditNoteNumber(cn.id),
    subtitle: [fmtDate(cn.date), cn.originalInvoiceNumber, cn.customerName, formatMoney(cn.totalPayable, symbol)]
      .filter(Boolean)
      .join(' · '),
    view: 'credit-notes',
    go: { creditNote: cn.id },
    icon: 'fa-rotate-left',
  };
}

const cnFields = (cn) => [
  [low(String(cn.id ?? '').padStart(6, '0')), 10],
  [low(cn.id), 6],
  [low(cn.originalInvoiceNumber), 8],
  [low(cn.customerName ?? (hasCustomer(cn) ? `cust-${cn.customerId}` : '')), 6],
  [low(cn.settlement), 1],
];

/**
 * Every database result for the query, and the lists a limit cut.
 * @param {string} query
 * @param {string[]} tokens
 * @param {{canOpen: (view: string) => boolean, topCustomers?: object[], customerName?: (id) => string,
 *   symbol?: string, readers?: typeof DB_READERS}} ctx
 */
export async function searchDatabase(query, tokens, ctx) {
  const { canOpen, topCustomers = [], customerName = () => '', symbol = '', readers = DB_READERS } = ctx;
  const q = String(query ?? '').trim();
  const results = [];
  const cut = [];
  const seenInvoices = new Set();
  const addInvoice = (sale, score) => {
    if (!sale || seenInvoices.has(sale.id)) return;
    seenInvoices.add(sale.id);
    results.push(invoiceResult(sale, score, symbol));
  };
  if (canOpen('invoices')) {
    const key = invoiceKeyOf(q);
    if (key !== null) addInvoice(await readers.invoice(key), 100);
    if (/^\d{4}-\d{2}-\d{2}$/.test(q)) (await readers.invoicesOfDay(q, 8)).forEach((s, i) => addInvoice(s, 30 - i));
    if (q.length >= 3) {
      for (const c of topCustomers.slice(0, 2)) {
        (await readers.newestOfCustomer(Number(c.id), 3)).forEach((s, i) => addInvoice(s, 20 - i));
      }
    }
  }
  const cnKey = canOpen('credit-notes') ? creditNoteKeyOf(q) : null;
  if (cnKey !== null) {
    const cn = await readers.creditNote(cnKey);
    if (cn) results.push(cnResult(cn, 100, symbol));
  }
  if (!searchesRecords(tokens)) return { results, cut };

  if (canOpen('invoices')) {
    const drafts = await readers.drafts();
    if (drafts.total > drafts.rows.length)
      cut.push({ kind: 'drafts', searched: drafts.rows.length, total: drafts.total });
    for (const d of drafts.rows) {
      if (!d) continue;
      const name = d.customerName || (hasCustomer(d) ? customerName(d.customerId) : WALK_IN);
      const score = scoreFields(
        [
          [low(`draft-${d.id}`), 10],
          [low(name), 6],
        ],
        tokens,
      );
      if (score > 0)
        results.push({
          kind: 'draft',
          score,
          title: `DRAFT-${d.id}`,
          subtitle: [fmtDate(d.date), name].filter(Boolean).join(' · '),
          view: 'invoices',
          go: { draft: d.id },
          icon: 'fa-file-pen',
        });
    }
  }
  if (canOpen('credit-notes') && cnKey === null) {
    const notes = await readers.creditNotes();
    if (notes.total > notes.rows.length)
      cut.push({ kind: 'credit notes', searched: notes.rows.length, total: notes.total });
    const hits = [];
    for (const cn of notes.rows) {
      const score = cn ? scoreFields(cnFields(cn), tokens) : 0;
      if (score > 0) hits.push(cnResult(cn, score, symbol));
    }
    results.push(...best(hits, 8));
  }
  if (canOpen('users')) {
    // The users screen lists them in key order, a page at a time.
    for (const [i, u] of (await readers.users()).rows.entries()) {
      if (!u) continue;
      const score = scoreFields(
        [
          [low(u.username), 10],
          [low(u.name), 8],
          [low(u.role), 3],
        ],
        tokens,
      );
      if (score > 0)
        results.push({
          kind: 'user',
          score,
          title: u.username || '',
          subtitle: [u.name, u.role].filter(Boolean).join(' · '),
          view: 'users',
          go: { user: u.id, page: Math.floor(i / UI_PAGE_SIZE) + 1 },
          icon: 'fa-user-shield',
        });
    }
  }
  return { results, cut };
}
