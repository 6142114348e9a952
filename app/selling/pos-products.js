// Finding products on the POS: the search list, Enter on an exact code
// (keyboard-wedge scanners), the category filter and the product grid.

import { state } from '../store/state.js';
import { esc, debounce, nameText, BAD_AMOUNT_HTML } from '../lib/text.js';
import { safeFloat, formatCtnPcs, piecesPerCarton, hasValidPrice } from '../lib/numbers.js';
import { findProduct } from '../store/promotions.js';
import { playSound } from '../shell/sound.js';
import { byId } from '../shell/dom.js';
import { POS_IDS } from './pos-state.js';
import { makeSearchableDropdown } from '../shell/searchable-dropdown.js';
import { findProductByExactCode } from './product-code.js';
import { makeTextIndex } from '../lib/search-texts.js';
import { addToCart } from './pos-cart.js';
import { zavToast } from '../shell/toast.js';

export const POS_GRID_LIMIT = 30;
const GRID_DELAY_MS = 130;
const NONE = 'NONE';

let searchList = null;

/** The search list's text of a product. */
export function productSearchText(p) {
  const code = p.barcode || p.sku || '-';
  return `${nameText(p.name)} | Bar: ${code} | Stock: ${formatCtnPcs(p.stock, piecesPerCarton(p))}`;
}

// Name, barcodes, SKU and brand of a product, lower-cased once per record.
const lower = (v) => (v === null || v === undefined ? '' : String(v).toLowerCase());
const gridHaystack = makeTextIndex((p) =>
  p
    ? [p.name, p.barcode, p.sku, p.brand, ...(Array.isArray(p.barcodes) ? p.barcodes : [])].map(lower).join('\u0001')
    : '',
);

/** Products the grid shows for a search text and a category ("NONE" = none), at most `limit`. */
export function gridMatches(products, text, category, limit = Infinity) {
  if (category === NONE) return [];
  const want = lower(text).trim();
  const any = category === '' || category === undefined;
  const out = [];
  const list = products || [];
  for (let i = 0; i < list.length && out.length < limit; i++) {
    const p = list[i];
    if (p && (any || p.category === category) && (!want || gridHaystack(p, i).includes(want))) out.push(p);
  }
  return out;
}

function drawGrid() {
  const grid = byId(POS_IDS.grid);
  if (!grid) return;
  const category = byId(POS_IDS.category)?.value ?? NONE;
  // One more than is drawn tells whether the note is needed.
  const matches = gridMatches(state.productsList, byId(POS_IDS.search)?.value, category, POS_GRID_LIMIT + 1);
  const parts = [];
  if (matches.length > POS_GRID_LIMIT) {
    parts.push('<div class="grid-note">Showing first 30 matching products. Use search to find specific items.</div>');
  }
  for (const p of matches.slice(0, POS_GRID_LIMIT)) {
    const perCtn = (safeFloat(p.basePricePiece) * piecesPerCarton(p)).toFixed(0);
    const price = hasValidPrice(p) ? esc(`Base: ${state.currencySymbol} ${perCtn}/Ctn`) : `Base: ${BAD_AMOUNT_HTML}`;
    const low = safeFloat(p.stock) <= 0 ? ' out' : '';
    parts.push(`<button type="button" class="product-card${low}" data-product="${esc(p.id)}">
  <span class="pc-name">${esc(nameText(p.name))}</span>
  <span class="pc-price">${price}</span>
  <span class="pc-stock">${esc(formatCtnPcs(p.stock, piecesPerCarton(p)))}</span>
</button>`);
  }
  grid.innerHTML = parts.join('');
  if (!grid.dataset.bound) {
    grid.dataset.bound = '1';
    grid.addEventListener('click', (e) => {
      const card = e.target.closest('[data-product]');
      if (card) addToCart(findProduct(card.dataset.product, state.productsList));
    });
  }
}

const gridLater = debounce(drawGrid, GRID_DELAY_MS);

/** Redraws the grid 130 ms after the last call. */
export function filterPOSProducts() {
  gridLater();
}

/** Draws the grid now (entry into the POS, reset). */
export function drawGridNow() {
  drawGrid();
}

// The product list each category select was last filled from: a write of
// products hands over a new list, so the same list means the same categories.
const filledFrom = new WeakMap();

/** Refills the category filter when the products changed; keeps the choice while it is still offered. */
export function populateCategoryFilter() {
  const select = byId(POS_IDS.category);
  if (!select) return;
  const products = state.productsList || [];
  if (filledFrom.get(select) === products) return;
  filledFrom.set(select, products);
  const previous = select.value || NONE;
  const seen = new Set();
  const cats = [];
  for (const p of products) {
    const c = p && typeof p.category === 'string' ? p.category : '';
    if (c && !seen.has(c)) {
      seen.add(c);
      cats.push(c);
    }
  }
  select.innerHTML =
    '<option value="NONE">None (Hide Products Grid)</option><option value="">All Categories</option>' +
    cats.map((c) => `<option value="${esc(c)}">${esc(c)}</option>`).join('');
  select.value = previous === '' || seen.has(previous) ? previous : NONE;
}

/**
 * Makes the search texts of every product ahead of typing (after entering
 * the POS), so the first keystroke over a large catalogue stays quick.
 */
export function primeProductSearch() {
  const list = state.productsList || [];
  for (let i = 0; i < list.length; i++) gridHaystack(list[i], i);
  searchList?.prime();
}

/** The product search list; made once. */
export function setupProductSearch() {
  if (searchList || !byId(POS_IDS.search)) return searchList;
  searchList = makeSearchableDropdown({
    input: POS_IDS.search,
    hidden: POS_IDS.searchValue,
    list: POS_IDS.searchList,
    items: () => state.productsList,
    display: productSearchText,
    // Stock text changes with every sale; names and codes are what people type.
    matchText: (p) => `${nameText(p.name)} | Bar: ${p.barcode || p.sku || '-'}`,
    valueKey: 'id',
    openOnFocus: false,
    minChars: 1,
    onSelect: (product) => {
      const search = byId(POS_IDS.search);
      if (search) search.value = '';
      addToCart(findProduct(product.id, state.productsList) || product);
      drawGrid();
    },
    onInput: () => filterPOSProducts(),
  });
  return searchList;
}

/** Enter in the product search: an exact barcode or SKU goes straight into the cart. */
export function handleMergedSearchEnter(event) {
  if (searchList?.hasHighlight()) return;
  const search = byId(POS_IDS.search);
  const text = String(search?.value || '').trim();
  if (!text) return;
  event?.preventDefault?.();
  const product = findProductByExactCode(text, state.productsList);
  if (!product) {
    // A scanner types the next code straight after: selected, it replaces this one.
    searchList?.close();
    search.select();
    zavToast(`Product not found: ${text}`, 'danger');
    return;
  }
  playSound('scan');
  searchList?.close();
  search.value = '';
  addToCart(product); // puts the focus back into the search 60 ms later
  drawGrid();
}
