// One global search over the page's lists and the database, for the signed-in
// user: nothing of a view the user may not open is searched or offered.
import { state } from '../../store/state.js';
import { findProduct } from '../../store/promotions.js';
import { allScreens, canAccessView } from '../../shell/views.js';
import { facility } from '../../lib/hooks.js';
import { tokensOf } from './gs-score.js';
import { searchLocal, primeSearchTexts } from './gs-local.js';
import { on, EVENTS } from '../../lib/events.js';
import { searchDatabase } from './gs-db.js';

// Customer key -> name, for drafts that keep only the key.
const customerNames = new WeakMap();
function customerName(id) {
  const list = state.customersList || [];
  let held = customerNames.get(list);
  if (!held || held.size !== list.length) {
    held = { size: list.length, map: new Map(list.filter(Boolean).map((c) => [Number(c.id), c.name])) };
    customerNames.set(list, held);
  }
  return held.map.get(Number(id)) || '';
}

// Fresh lists get their search texts made while the page is idle, not on the first keystroke.
let primedFor = null;
on(EVENTS.listsLoaded, () => {
  const lists = { customers: state.customersList, products: state.productsList, suppliers: state.suppliersList };
  if (primedFor && Object.keys(lists).every((k) => primedFor[k] === lists[k])) return;
  primedFor = lists;
  primeSearchTexts(lists, () => primedFor === lists);
});

/** What the search reads, as the page holds it now. */
export function searchContext() {
  const selfOrders = facility('zavSelfOrdersCached');
  return {
    screens: allScreens(),
    canOpen: (view) => canAccessView(view),
    symbol: state.currencySymbol || '',
    productName: (id) => findProduct(id, state.productsList)?.name || '',
    customerName,
    lists: {
      customers: state.customersList,
      products: state.productsList,
      suppliers: state.suppliersList,
      promos: state.ltoPromos,
      taxGroups: state.taxConfig?.taxGroups || [],
      selfOrders: selfOrders ? selfOrders() || [] : [],
    },
  };
}

/** The in-memory part: drawn at once. */
export function localSearch(query, ctx = searchContext()) {
  const tokens = tokensOf(query);
  return { tokens, ...searchLocal(tokens, ctx) };
}

/** The database part, given the local part's best customers. */
export function databaseSearch(query, local, ctx = searchContext()) {
  return searchDatabase(query, local.tokens, { ...ctx, topCustomers: local.topCustomers });
}

const count = (n) => Number(n).toLocaleString('en-US');

/** The note under the results when a limit cut a list; '' when none did. */
export function scanNote(cut) {
  if (!cut?.length) return '';
  const parts = cut.map((c) => `${c.kind} ${count(c.searched)} of ${count(c.total)}`);
  return `Searched the latest: ${parts.join(', ')}. For older ones, type the exact number or barcode.`;
}

/** The whole search at once: {results, note} (the console and the benchmarks use it). */
export async function globalSearch(query) {
  const ctx = searchContext();
  const local = localSearch(query, ctx);
  const db = await databaseSearch(query, local, ctx);
  return { results: [...local.results, ...db.results], note: scanNote([...local.cut, ...db.cut]) };
}
