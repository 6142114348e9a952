// Slimming: old credit invoices of customers who have settled lose their item
// lines; totals, payments and balances stay. A customer must have stayed at
// zero for 30 days without new credit first. Every decision is taken again
// inside the writing transaction, so a payment or sale made meanwhile never
// loses lines it should keep.

import { state } from '../store/state.js';
import { dbTx, isFallbackMode, zavCommit, zavIdbReq } from '../store/db.js';
import { zavCursorEach } from '../store/db-read.js';
import { zavWalkNewest } from '../store/db-page.js';
import { safeFloat } from '../lib/numbers.js';
import { zavArchiveCutoff, zavGetSlimMonths, ZAV_SLIM_COOL_MS, ZAV_SLIM_MSG } from '../lib/archive-months.js';
import { getSettingsRecord } from '../backoffice/settings/index.js';

export const SLIM_LIMITS = Object.freeze({ slice: 400, pauseMs: 120, saveWaitMs: 2000 });
export const SLIM_KEYS = Object.freeze({
  lastIso: 'zav_slim_last_iso',
  lastCount: 'zav_slim_last_count',
  lastDay: 'zav_slim_last_day',
});

/** What an action that needs the lines of a slimmed invoice says. */
export const zavSlimMsg = () => ZAV_SLIM_MSG;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const atZero = (c) => safeFloat(c?.balance) <= 0.009;
const hasLines = (inv) => Array.isArray(inv?.items) && inv.items.length > 0;
const hasCustomer = (inv) => inv?.customerId !== null && inv?.customerId !== undefined && inv?.customerId !== '';
const cooled = (c, nowMs) => {
  const since = Date.parse(c?.slimZeroSince);
  return Number.isFinite(since) && nowMs - since >= ZAV_SLIM_COOL_MS;
};

/** A credit invoice that slimming may strip, given its cut-off. */
export function slimmable(inv, cutoffIso) {
  return (
    inv?.paymentMethod === 'Credit' &&
    !inv.slimmed &&
    hasCustomer(inv) &&
    hasLines(inv) &&
    String(inv.date ?? '') < cutoffIso &&
    inv.date !== undefined &&
    inv.date !== null
  );
}

/** The invoice without its lines, marked slimmed. */
export function slimmedCopy(inv, now) {
  const copy = { ...inv, itemCount: inv.items.length, slimmed: true, slimmedAt: now.toISOString() };
  delete copy.items;
  delete copy.freePiecesApplied;
  return copy;
}

// Credit invoices below the cut-off with lines, per customer id (as stored).
async function oldCreditByCustomer(cutoffIso) {
  const byCustomer = new Map();
  await zavCursorEach('sales', 'date', { hi: cutoffIso, hiOpen: true }, (inv) => {
    if (!slimmable(inv, cutoffIso)) return;
    const key = String(inv.customerId);
    if (!byCustomer.has(key)) byCustomer.set(key, { customerId: inv.customerId, ids: [] });
    byCustomer.get(key).ids.push(inv.id);
  });
  return byCustomer;
}

// Whether the customer has new credit since its marker (a read error counts as new).
async function creditSince(customer, customerId, sinceIso) {
  let newest = null;
  try {
    await zavWalkNewest('sales', 'customerId', { eq: customerId }, (inv) => {
      if (inv?.paymentMethod !== 'Credit') return true;
      newest = inv;
      return false;
    });
  } catch {
    return true;
  }
  if (newest && String(newest.date) > sinceIso) return true;
  const adjustments = Array.isArray(customer.creditAdjustments) ? customer.creditAdjustments : [];
  return adjustments.some((a) => String(a?.date ?? '') > sinceIso);
}

async function applyMarkers(changes, nowIso) {
  if (changes.size === 0) return;
  await zavCommit(
    ['customers'],
    async (tx) => {
      const store = tx.objectStore('customers');
      for (const [id, change] of changes) {
        const c = await zavIdbReq(store.get(id));
        if (!c) continue;
        if (change === 'clear') {
          if (c.slimZeroSince === undefined) continue;
          delete c.slimZeroSince;
        } else if (atZero(c)) c.slimZeroSince = nowIso;
        else continue;
        await zavIdbReq(store.put(c));
      }
    },
    { label: 'slimming markers' },
  );
}

// One slice of a ready customer's invoices, every condition checked again.
function slimSlice(customerId, ids, cutoffIso, now) {
  return zavCommit(
    ['customers', 'sales'],
    async (tx) => {
      const customer = await zavIdbReq(tx.objectStore('customers').get(customerId));
      if (!customer || !atZero(customer) || !cooled(customer, now.getTime())) return 0;
      const sales = tx.objectStore('sales');
      let n = 0;
      for (const id of ids) {
        const inv = await zavIdbReq(sales.get(id));
        if (!slimmable(inv, cutoffIso) || String(inv.customerId) !== String(customerId)) continue;
        await zavIdbReq(sales.put(slimmedCopy(inv, now)));
        n += 1;
      }
      return n;
    },
    { label: 'slimming slice' },
  );
}

const saving = () => Boolean(state.saleInProgress || state.creditNoteInProgress);
let slimming = false;

/**
 * One slimming run. Resolves with {ok, watching, waiting, customers,
 * invoices}; never rejects.
 */
export async function zavSlimSettledCredit(options = {}) {
  const out = { ok: false, watching: 0, waiting: 0, customers: 0, invoices: 0 };
  if (slimming || isFallbackMode()) return out;
  const limits = { ...SLIM_LIMITS, ...(options.limits || {}) };
  const now = options.now || new Date();
  slimming = true;
  try {
    const cutoff = zavArchiveCutoff(zavGetSlimMonths(await getSettingsRecord()), now);
    const customers = await dbTx('customers', 'readonly', (s) => s.getAll());
    const byId = new Map(customers.map((c) => [String(c.id), c]));
    const markers = new Map();
    for (const c of customers) if (c.slimZeroSince !== undefined && !atZero(c)) markers.set(c.id, 'clear');
    const ready = [];
    for (const [key, group] of await oldCreditByCustomer(cutoff)) {
      const c = byId.get(key);
      if (!c || !atZero(c)) continue;
      if (c.slimZeroSince === undefined || c.slimZeroSince === null) {
        markers.set(c.id, 'set');
        out.watching += 1;
      } else if (!cooled(c, now.getTime())) out.waiting += 1;
      else if (await creditSince(c, group.customerId, String(c.slimZeroSince))) {
        markers.set(c.id, 'set');
        out.waiting += 1;
      } else ready.push([c.id, group.ids]);
    }
    await applyMarkers(markers, now.toISOString());
    for (const [customerId, ids] of ready) {
      let slimmed = 0;
      for (let i = 0; i < ids.length; i += limits.slice) {
        while (saving()) await sleep(limits.saveWaitMs);
        slimmed += await slimSlice(customerId, ids.slice(i, i + limits.slice), cutoff, now);
        await sleep(limits.pauseMs);
      }
      if (slimmed > 0) out.customers += 1;
      out.invoices += slimmed;
    }
    globalThis.localStorage?.setItem(SLIM_KEYS.lastIso, now.toISOString());
    globalThis.localStorage?.setItem(SLIM_KEYS.lastCount, String(out.invoices));
    out.ok = true;
  } catch (err) {
    console.error('Slim settled credit error:', err);
  } finally {
    slimming = false;
  }
  return out;
}
