// The global search's in-memory sources: pages, settings, quick actions and
// the shared lists (customers, products, suppliers, promotions, tax groups,
// self orders). Pure: the caller gives the lists and who may open what.
import { formatCustomerId, round2, safeFloat } from '../../lib/numbers.js';
import { makeTextIndex } from '../../lib/search-texts.js';
import { scoreFields, best, low, searchesRecords } from './gs-score.js';
import { PAGE_KEYWORDS, SETTINGS_ENTRIES, QUICK_ACTIONS } from './gs-tables.js';

/** Partial-text search reads at most this many of the newest records of a list. */
export const GS_SCAN_LIMIT = 20000;
const BEST = Object.freeze({ customer: 25, product: 25, supplier: 15 });

/**
 * Field texts of one record kind, made once per record and kept by position
 * in its list, with a joined text that rules a record out in one test.
 */
function fieldIndex(fieldsOf) {
  const texts = makeTextIndex((r) => {
    const fields = fieldsOf(r).map(([v, w]) => [low(v), w]);
    return { fields, all: fields.map(([t]) => t).join('\u0001') };
  });
  return texts;
}

// The newest `limit` of a list in key order, with where they start.
function newest(list, limit) {
  const all = Array.isArray(list) ? list : [];
  const from = Math.max(0, all.length - limit);
  return { from, total: all.length, cut: all.length > limit };
}

function scan(list, index, tokens, limit, make) {
  const { from, total, cut } = newest(list, limit);
  const hits = [];
  for (let i = list.length - 1; i >= from; i -= 1) {
    const r = list[i];
    if (!r) continue;
    const t = index(r, i);
    let possible = true;
    for (const token of tokens) {
      if (!t.all.includes(token)) {
        possible = false;
        break;
      }
    }
    if (!possible) continue;
    const score = scoreFields(t.fields, tokens);
    if (score > 0) hits.push(make(r, score));
  }
  return { hits, cut, total };
}

const customerFields = (c) => [
  [c.name, 10],
  [c.outletName, 6],
  [c.phone, 6],
  [String(c.phone ?? '').replace(/\D+/g, ''), 6],
  [`${formatCustomerId(c.id)} cust-${c.id}`, 8],
  [c.area, 3],
  [c.type || 'Retail', 2],
];
const barcodesOf = (p) => [p.barcode, ...(Array.isArray(p.barcodes) ? p.barcodes : [])].filter(Boolean);
const productFields = (p) => [
  [p.name, 10],
  [p.brand, 5],
  [p.category, 4],
  [barcodesOf(p).join(' '), 9],
  [p.sku, 9],
  [p.supplierName, 3],
];
const supplierFields = (s) => [
  [s.name, 10],
  [s.company, 6],
  [s.phone, 6],
  [s.address, 2],
];

const INDEXES = {
  customers: fieldIndex(customerFields),
  products: fieldIndex(productFields),
  suppliers: fieldIndex(supplierFields),
};

const PRIME_SLICE = 4000;

/**
 * Makes the field texts of the newest records of each list ahead of the
 * first keystroke, a slice at a time between other work; `stillCurrent()`
 * false stops it (the lists were replaced meanwhile).
 */
export function primeSearchTexts(lists, stillCurrent = () => true, pause = (fn) => setTimeout(fn, 0)) {
  const jobs = ['customers', 'products', 'suppliers'].map((name) => [name, lists[name] || []]);
  let job = 0;
  let at = null;
  const step = () => {
    if (!stillCurrent() || job >= jobs.length) return;
    const [name, list] = jobs[job];
    const from = newest(list, GS_SCAN_LIMIT).from;
    if (at === null) at = list.length - 1;
    const stop = Math.max(from, at - PRIME_SLICE + 1);
    for (; at >= stop; at -= 1) if (list[at]) INDEXES[name](list[at], at);
    if (at < from) {
      job += 1;
      at = null;
    }
    pause(step);
  };
  step();
}

/** The customer result of a record. */
export function customerResult(c, score, symbol = '') {
  const balance = round2(safeFloat(c.balance));
  const due = balance > 0.009 ? { badge: `Due ${symbol}${balance.toFixed(2)}`, tone: 'red' } : {};
  const sub = [`CUST-${formatCustomerId(c.id)}`, c.outletName, c.phone, c.area].filter(Boolean).join(' · ');
  return {
    kind: 'customer',
    score,
    title: c.name || '(no name)',
    subtitle: sub,
    view: 'customers',
    go: { customer: c.id },
    icon: 'fa-user',
    ...due,
  };
}

/** The product result of a record. */
export function productResult(p, score) {
  const stock = safeFloat(p.stock);
  const min = safeFloat(p.minStock ?? 5);
  const mark =
    stock <= 0 ? { badge: 'Out of stock', tone: 'red' } : stock <= min ? { badge: 'Low stock', tone: 'amber' } : {};
  const sub = [p.brand, p.category, barcodesOf(p)[0] || p.sku].filter(Boolean).join(' · ');
  return {
    kind: 'product',
    score,
    title: p.name || '(no name)',
    subtitle: sub,
    view: 'products',
    go: { product: p.id },
    icon: 'fa-box',
    ...mark,
  };
}

const supplierResult = (s, score) => ({
  kind: 'supplier',
  score,
  title: s.name || '(no name)',
  subtitle: [s.company, s.phone].filter(Boolean).join(' · '),
  view: 'suppliers',
  go: { supplier: s.id },
  icon: 'fa-truck',
});

// Key -> record maps of a list for the exact look-ups, rebuilt when it changes size.
const exactMaps = new WeakMap();
function exactMap(list, keysOf) {
  let held = exactMaps.get(list);
  if (!held || held.size !== list.length) {
    const map = new Map();
    for (const r of list) if (r) for (const k of keysOf(r)) if (k && !map.has(k)) map.set(k, r);
    held = { size: list.length, map };
    exactMaps.set(list, held);
  }
  return held.map;
}
const productKeys = (p) => [...barcodesOf(p), p.sku].map(low).filter((k) => k.length >= 3);

/** "cust42", "cust-42", "#42": the customer number asked for, or null. */
export function customerNumberOf(token) {
  const m = /^(?:cust-?|#)(\d+)$/.exec(token);
  return m ? Number(m[1]) : null;
}

function exactLookups(tokens, lists, canOpen, seen, symbol) {
  if (tokens.length !== 1) return [];
  const [token] = tokens;
  const out = [];
  const customers = lists.customers || [];
  const number = customerNumberOf(token);
  if (number !== null && customers.length > GS_SCAN_LIMIT && canOpen('customers')) {
    const c = exactMap(customers, (r) => [String(Number(r.id))]).get(String(number));
    if (c && !seen.has(c)) out.push(customerResult(c, 100, symbol));
  }
  const products = lists.products || [];
  if (token.length >= 3 && products.length > GS_SCAN_LIMIT && canOpen('products')) {
    const p = exactMap(products, productKeys).get(token);
    if (p && !seen.has(p)) out.push(productResult(p, 100));
  }
  return out;
}

function fixedResults(tokens, screens, canOpen) {
  const out = [];
  for (const s of screens) {
    if (!canOpen(s.id)) continue;
    const score = scoreFields(
      [
        [low(s.menu?.label), 12],
        [low(PAGE_KEYWORDS[s.id]), 3],
      ],
      tokens,
    );
    if (score > 0) out.push(pageResult(s, score + 10));
  }
  for (const e of SETTINGS_ENTRIES) {
    if (!canOpen(e.view)) continue;
    const score = scoreFields(
      [
        [low(e.label), 12],
        [low(e.keywords), 3],
        [low(e.crumb), 1],
      ],
      tokens,
    );
    if (score > 0) out.push(settingResult(e, score));
  }
  for (const a of QUICK_ACTIONS) {
    if (a.view && !canOpen(a.view)) continue;
    const score = scoreFields(
      [
        [low(a.label), 12],
        [low(a.keywords), 3],
      ],
      tokens,
    );
    if (score > 0) out.push(actionResult(a, score + 4));
  }
  return out;
}

export const pageResult = (s, score) => ({
  kind: 'page',
  score,
  title: s.menu?.label || s.id,
  subtitle: 'Page',
  view: s.id,
  go: { page: s.id },
  icon: s.menu?.icon || 'fa-file',
});
const settingResult = (e, score) => ({
  kind: 'setting',
  score,
  title: e.label,
  subtitle: e.crumb,
  view: e.view,
  go: { setting: e },
  icon: 'fa-sliders',
});
export const actionResult = (a, score) => ({
  kind: 'action',
  score,
  title: a.label,
  subtitle: 'Quick action',
  view: a.view,
  go: { action: a.id },
  icon: 'fa-bolt',
});

function smallLists(tokens, lists, canOpen, productName) {
  const out = [];
  if (canOpen('lto')) {
    for (const p of lists.promos || []) {
      if (!p) continue;
      const typeText = p.type === 'CartonDiscount' ? 'Carton discount' : 'Free pieces';
      const name = productName(p.productId);
      const score = scoreFields(
        [
          [low(name), 10],
          [low(typeText), 4],
        ],
        tokens,
      );
      if (score > 0)
        out.push({
          kind: 'promo',
          score,
          title: `${name || 'Unknown'} — ${typeText}`,
          subtitle: p.status || '',
          view: 'lto',
          go: { promo: p.id },
          icon: 'fa-tags',
        });
    }
  }
  if (canOpen('tax')) {
    for (const g of lists.taxGroups || []) {
      if (!g) continue;
      const score = scoreFields(
        [
          [low(g.name), 10],
          [low(`${g.rate}%`), 4],
        ],
        tokens,
      );
      if (score > 0)
        out.push({
          kind: 'tax',
          score,
          title: g.name || '',
          subtitle: `${safeFloat(g.rate)}%`,
          view: 'tax',
          go: { tax: g.id },
          icon: 'fa-percent',
        });
    }
  }
  if (canOpen('self-orders')) {
    const { from } = newest(lists.selfOrders, GS_SCAN_LIMIT);
    const orders = lists.selfOrders || [];
    for (let i = orders.length - 1; i >= from; i -= 1) {
      const o = orders[i];
      if (!o) continue;
      const no = o.orderNumber ?? o.order_number ?? o.id;
      const fields = [
        [low(no), 10],
        [low(o.customerName ?? o.customer_name), 8],
        [low(o.phone), 6],
        [low(o.outletName ?? o.outlet_name), 4],
      ];
      const score = scoreFields(fields, tokens);
      if (score > 0)
        out.push({
          kind: 'self',
          score,
          title: `Order ${no}`,
          subtitle: [o.customerName ?? o.customer_name, o.status].filter(Boolean).join(' · '),
          view: 'self-orders',
          go: { selfOrder: no },
          icon: 'fa-mobile-screen',
        });
    }
  }
  return out;
}

/**
 * Every in-memory result for `query`, and the lists the scan limit cut.
 * @param {string[]} tokens
 * @param {{screens: object[], lists: {customers?, products?, suppliers?, promos?, taxGroups?, selfOrders?},
 *   canOpen: (view: string) => boolean, symbol?: string, productName?: (id) => string}} ctx
 * @returns {{results: object[], cut: Array<{kind: string, searched: number, total: number}>, topCustomers: object[]}}
 */
export function searchLocal(tokens, ctx) {
  const { screens = [], lists = {}, canOpen, symbol = '', productName = () => '' } = ctx;
  const results = fixedResults(tokens, screens, canOpen);
  const cut = [];
  let topCustomers = [];
  if (!searchesRecords(tokens)) return { results, cut, topCustomers };
  const seen = new Set();
  const kinds = [
    ['customers', 'customers', (r, s) => customerResult(r, s, symbol)],
    ['products', 'products', productResult],
    ['suppliers', 'suppliers', supplierResult],
  ];
  for (const [name, view, make] of kinds) {
    if (!canOpen(view)) continue;
    const list = lists[name] || [];
    const kind = name.slice(0, -1);
    const got = scan(list, INDEXES[name], tokens, GS_SCAN_LIMIT, (r, s) => ({ ...make(r, s), record: r }));
    if (got.cut) cut.push({ kind: name, searched: GS_SCAN_LIMIT, total: got.total });
    const top = best(got.hits, BEST[kind]);
    for (const h of top) seen.add(h.record);
    if (name === 'customers') topCustomers = top.slice(0, 2).map((h) => h.record);
    results.push(...top);
  }
  results.push(...exactLookups(tokens, lists, canOpen, seen, symbol));
  results.push(...smallLists(tokens, lists, canOpen, productName));
  return { results, cut, topCustomers };
}
