// The global search's scoring, grouping and highlighting. No DOM here.
import { esc } from '../../lib/text.js';

/** Result kinds in their tie-break order, with the group titles. */
export const KINDS = Object.freeze([
  ['page', 'Pages'],
  ['action', 'Actions'],
  ['setting', 'Settings'],
  ['customer', 'Customers'],
  ['product', 'Products'],
  ['invoice', 'Invoices'],
  ['cn', 'Credit notes'],
  ['draft', 'Drafts'],
  ['self', 'Self orders'],
  ['supplier', 'Suppliers'],
  ['promo', 'Promos'],
  ['tax', 'Tax groups'],
  ['user', 'Users'],
]);
const KIND_RANK = new Map(KINDS.map(([kind], i) => [kind, i]));
export const kindTitle = (kind) => KINDS.find(([k]) => k === kind)?.[1] || kind;

/** The filter chips: label and the kinds each shows (null = every kind). */
export const CHIPS = Object.freeze([
  ['all', 'All', null],
  ['pages', 'Pages & settings', ['page', 'setting', 'tax']],
  ['contacts', 'Contacts', ['customer', 'supplier', 'user']],
  ['items', 'Items', ['product', 'promo']],
  ['docs', 'Sales docs', ['invoice', 'cn', 'draft', 'self']],
  ['actions', 'Actions', ['action']],
]);

/** Group sizes: under "All", under another chip, and after "Show all". */
export const GROUP_LIMITS = Object.freeze({ all: 5, chip: 30, showAll: 60 });

/** The query in lower case, split at white space. */
export function tokensOf(query) {
  return String(query ?? '')
    .toLowerCase()
    .split(/\s+/)
    .filter(Boolean);
}

/** Whether records are searched at all: one word of 2 characters or more. */
export const searchesRecords = (tokens) => tokens.some((t) => t.length >= 2);

const WORD_START = new Set([' ', '-', '_', '/', '.', '(', '@', '#']);

/** How well one lower-cased field text holds a token: 4 equal, 3 begins, 2 word start, 1 inside, 0 not. */
export function matchGrade(text, token) {
  if (!text) return 0;
  if (text === token) return 4;
  let at = text.indexOf(token);
  if (at === -1) return 0;
  if (at === 0) return 3;
  for (; at !== -1; at = text.indexOf(token, at + 1)) {
    if (WORD_START.has(text[at - 1])) return 2;
  }
  return 1;
}

/**
 * The score of a record's fields against the tokens: for every token the
 * best field's weight × grade; a token that matches no field makes it 0.
 * @param {Array<[string, number]>} fields lower-cased texts with their weights
 */
export function scoreFields(fields, tokens) {
  let sum = 0;
  for (const token of tokens) {
    let best = 0;
    for (const [text, weight] of fields) {
      const s = weight * matchGrade(text, token);
      if (s > best) best = s;
    }
    if (best === 0) return 0;
    sum += best;
  }
  return sum;
}

/** A value as searched text: lower case, '' for nothing. */
export const low = (v) => (v === null || v === undefined ? '' : String(v).toLowerCase());

/** The `n` best of `hits` by score; equal scores keep their order. */
export function best(hits, n) {
  return hits
    .map((h, i) => [h, i])
    .sort((a, b) => b[0].score - a[0].score || a[1] - b[1])
    .slice(0, n)
    .map(([h]) => h);
}

/**
 * Results grouped by kind for a chip: groups ordered by their best score,
 * ties by the kind order; each group's results by score (ties keep the
 * order the sources gave) cut to the chip's size.
 * @returns {Array<{kind: string, title: string, results: object[], more: number}>}
 */
export function groupResults(results, chip = 'all', showAll = false) {
  const kinds = CHIPS.find(([id]) => id === chip)?.[2] || null;
  const limit = showAll ? GROUP_LIMITS.showAll : chip === 'all' ? GROUP_LIMITS.all : GROUP_LIMITS.chip;
  const byKind = new Map();
  for (const r of results) {
    if (kinds && !kinds.includes(r.kind)) continue;
    if (!byKind.has(r.kind)) byKind.set(r.kind, []);
    byKind.get(r.kind).push(r);
  }
  const groups = [...byKind].map(([kind, list]) => {
    const sorted = best(list, list.length);
    return { kind, title: kindTitle(kind), results: sorted.slice(0, limit), more: Math.max(0, sorted.length - limit) };
  });
  return groups.sort(
    (a, b) => b.results[0].score - a.results[0].score || KIND_RANK.get(a.kind) - KIND_RANK.get(b.kind),
  );
}

/**
 * Markup of `text` with every token's occurrences in <mark>; the text is
 * cut at the matches first and each piece escaped, so nothing of the
 * record reaches the markup as markup.
 */
export function highlightHtml(text, tokens) {
  const raw = text === null || text === undefined ? '' : String(text);
  const lower = raw.toLowerCase();
  const marked = new Uint8Array(raw.length);
  for (const token of tokens || []) {
    if (!token) continue;
    for (let at = lower.indexOf(token); at !== -1; at = lower.indexOf(token, at + 1)) {
      marked.fill(1, at, at + token.length);
    }
  }
  let html = '';
  let i = 0;
  while (i < raw.length) {
    let j = i;
    while (j < raw.length && marked[j] === marked[i]) j += 1;
    const piece = esc(raw.slice(i, j));
    html += marked[i] ? `<mark>${piece}</mark>` : piece;
    i = j;
  }
  return html;
}
