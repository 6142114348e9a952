// Cart arithmetic of the POS: lines, stock limits, typed amounts, the promotion
// hint, the saved cart and the searchable list's matching.
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../../../app/store/state.js';
import {
  normalizeCartItem,
  zavAddDecision,
  zavQtyDecision,
  zavAmountToQty,
  zavCartPromoText,
} from '../../../app/selling/pos-cart-math.js';
import { saveCartToStorage, readSavedCart, CART_KEY } from '../../../app/selling/pos-cart-store.js';
import { ddMatches, ddHaystack, DD_MATCH_LIMIT } from '../../../app/shell/searchable-dropdown.js';
import { gridMatches } from '../../../app/selling/pos-products.js';
import { makeTextIndex } from '../../../app/lib/search-texts.js';
import { MemoryStorage } from '../store/memory-storage.js';

const product = (over) => ({
  id: 1,
  name: 'Tea',
  piecesPerCarton: 12,
  basePricePiece: 100,
  desiredPriceCarton: 1200,
  desiredPricePiece: 100,
  stock: 100,
  ...over,
});
const cash = (p) => ({ items: [], paymentMethod: 'Cash', products: [p] });

beforeEach(() => {
  state.ltoPromos = [];
  state.customersList = [];
  state.taxConfig = null;
});

test('normalizing a line', () => {
  const cases = [
    [{ ctn: 0, pcs: 14 }, 12, [1, 2]],
    [{ ctn: 1, pcs: 11.9995 }, 12, [2, 0]],
    [{ ctn: 2.5, pcs: 0 }, 12, [2, 6]],
    [{ ctn: -1, pcs: 3 }, 12, [0, 0]],
    [{ ctn: 3, pcs: 1 }, 0, [4, 0]], // no pieces per carton counts as 1
  ];
  for (const [q, ppc, expected] of cases) {
    const line = normalizeCartItem({ product: { piecesPerCarton: ppc }, ...q });
    assert.deepEqual([line.ctn, line.pcs], expected, JSON.stringify(q));
  }
});

describe('stock limits', () => {
  test('adding with half a piece in stock adds the half and warns; again refuses', () => {
    const jar = product({ name: 'Jar', stock: 0.5 });
    const first = zavAddDecision([], jar, false);
    assert.equal(first.qty, 0.5);
    assert.equal(
      first.message,
      '⚠️ LOW STOCK: Only 0.5 piece(s) of "Jar" in stock.\n\nAdded 0.5 to the cart instead of 1.',
    );
    const again = zavAddDecision([{ product: jar, ctn: 0, pcs: 0.5 }], jar, false);
    assert.deepEqual(again, { refused: true, sound: 'warning', message: 'STOCK EXCEEDED: "Jar" exceeds stock.' });
  });

  test('adding: no stock, the rest of a piece, and credit note mode without limits', () => {
    const none = product({ stock: 0 });
    assert.deepEqual(zavAddDecision([], none, false), {
      refused: true,
      sound: 'error',
      message: 'STOCK ZERO EXCEEDED: Cannot add "Tea".',
    });
    assert.deepEqual(zavAddDecision([], none, true), { index: -1, qty: 1 });
    const rest = zavAddDecision(
      [{ product: product({ stock: 12.25 }), ctn: 1, pcs: 0 }],
      product({ stock: 12.25 }),
      false,
    );
    assert.equal(rest.qty, 0.25);
    assert.match(rest.message, /were left in stock\.\n\nAdded 0\.25 instead of 1\.$/);
  });

  test('a product without a usable price is refused, in a sale and a return', () => {
    for (const price of [undefined, NaN, 1e308, -Infinity, 'abc', -5]) {
      for (const creditNote of [false, true]) {
        assert.deepEqual(
          zavAddDecision([], product({ basePricePiece: price }), creditNote),
          { refused: true, sound: 'error', kind: 'danger', message: 'This product has no valid price.' },
          `${price} ${creditNote}`,
        );
      }
    }
    assert.equal(zavAddDecision([], product({ basePricePiece: 0 }), false).qty, 1, 'a price of 0 is a price');
  });

  test('typing quantities: over the stock keeps the line, negative counts as 0', () => {
    const line = { product: product({ stock: 30 }), ctn: 1, pcs: 0 };
    assert.deepEqual(zavQtyDecision(line, 'ctn', '3', false), {
      refused: true,
      message: 'STOCK OVERFLOW: "Tea" exceeds stock!',
    });
    assert.deepEqual(pick(zavQtyDecision(line, 'pcs', '14', false)), [2, 2]);
    assert.deepEqual(pick(zavQtyDecision(line, 'pcs', '-4', false)), [1, 0]);
    assert.deepEqual(pick(zavQtyDecision(line, 'ctn', '9', true)), [9, 0], 'no limit for a return');
  });
});

describe('typing an amount', () => {
  // Desired 950 a carton and 80 a piece, base above them (cash discount + promotion saving).
  const p = product({ basePricePiece: 100, desiredPriceCarton: 950, desiredPricePiece: 80, stock: 500 });

  test('2,000 buys 2 cartons and 1.25 pieces', () => {
    assert.deepEqual(zavAmountToQty(p, 2000, false, cash(p)), { ctn: 2, pcs: 1.25 });
  });

  test('zero, a free product and a short stock', () => {
    assert.deepEqual(zavAmountToQty(p, 0, false, cash(p)), { ctn: 0, pcs: 0 });
    const free = product({ basePricePiece: 0, desiredPriceCarton: 0, desiredPricePiece: 0 });
    assert.deepEqual(zavAmountToQty(free, 100, false, cash(free)), {
      stop: true,
      message: 'Cannot calculate quantity: effective price is zero.',
    });
    const short = { ...p, stock: 14 };
    const cut = zavAmountToQty(short, 5000, false, cash(short));
    assert.deepEqual([cut.ctn, cut.pcs, cut.amountShown], [1, 2, 1110]);
    assert.match(cut.warn, /^⚠️ STOCK LIMIT REACHED!\n\nProduct: "Tea"\nAvailable Stock: 1 CTN \+ 2 PCS\n\n/);
    assert.deepEqual(zavAmountToQty({ ...p, stock: 0 }, 500, false, cash(p)), {
      stop: true,
      message: 'Insufficient stock for this amount.',
    });
    assert.deepEqual(zavAmountToQty({ ...p, stock: 0 }, 2000, true, cash(p)), { ctn: 2, pcs: 1.25 });
  });

  test('a carton deal lets the amount buy more cartons', () => {
    state.ltoPromos = [
      { id: 1, productId: 1, type: 'CartonDiscount', requiredCartons: 2, ctnOffAmount: 50, status: 'Active' },
    ];
    // from 2 cartons on, 50 off each: 3 cartons cost 2,850 - 150 = 2,700 (without the deal: 2 CTN + 10 PCS)
    assert.deepEqual(zavAmountToQty(p, 2700, false, cash(p)), { ctn: 3, pcs: 0 });
  });
});

test('promotion hint', () => {
  state.productsList = [product(), { id: 9, name: 'Mug' }];
  const cases = [
    [[], 5, 'None'],
    [
      [
        {
          id: 1,
          productId: 1,
          type: 'FreePieces',
          requiredCartons: 2,
          freePiecesQty: 3,
          freeProductId: 9,
          status: 'Active',
        },
      ],
      5,
      'Free 6 Pcs (Mug)',
    ],
    [
      [
        {
          id: 1,
          productId: 1,
          type: 'FreePieces',
          requiredCartons: 2,
          freePiecesQty: 3,
          freeProductId: null,
          status: 'Active',
        },
      ],
      1,
      'Buy 2 CTN, Get 3 Free Pcs (Tea)',
    ],
    [
      [{ id: 2, productId: 1, type: 'CartonDiscount', requiredCartons: 3, ctnOffAmount: 15, status: 'Active' }],
      3,
      'Rs. 15 OFF each CTN (applied)',
    ],
    [
      [
        { id: 1, productId: 1, type: 'FreePieces', requiredCartons: 2, freePiecesQty: 3, status: 'Active' },
        { id: 2, productId: 1, type: 'CartonDiscount', requiredCartons: 3, ctnOffAmount: 15, status: 'Active' },
      ],
      2,
      'Buy 3 CTN, Get Rs. 15 Off/CTN',
    ],
  ];
  for (const [promos, cartons, text] of cases) {
    state.ltoPromos = promos;
    assert.equal(zavCartPromoText(product(), cartons), text);
  }
});

test('the saved cart comes back with current products; deleted ones are dropped', () => {
  globalThis.localStorage = new MemoryStorage();
  const tea = product();
  saveCartToStorage([
    { product: tea, ctn: 2, pcs: 1 },
    { product: { id: 5, name: 'Gone' }, ctn: 0, pcs: 3 },
  ]);
  assert.equal(
    globalThis.localStorage.getItem(CART_KEY),
    '[{"productId":1,"ctn":2,"pcs":1},{"productId":5,"ctn":0,"pcs":3}]',
  );
  const fresh = { ...tea, stock: 7 };
  const lines = readSavedCart([fresh]);
  assert.equal(lines.length, 1);
  assert.equal(lines[0].product, fresh);
  assert.deepEqual([lines[0].ctn, lines[0].pcs], [2, 1]);
  globalThis.localStorage.setItem(CART_KEY, '{not json');
  assert.deepEqual(readSavedCart([fresh]), []);
});

test('matching in lists and the grid', () => {
  const items = [
    { id: 11, name: 'Green Tea', barcode: '', barcodes: ['ABC-77'], sku: 'gt', brand: 'Leaf', category: 'Drinks' },
    { id: 12, name: 'Soap', barcode: '5000', sku: 'SP', brand: 'Clean', category: 'Home' },
  ];
  const names = (list) => list.map((i) => i.name);
  const text = (i) => ddHaystack(i, i.name);
  assert.deepEqual(names(ddMatches(items, text, 'TEA')), ['Green Tea']);
  assert.deepEqual(names(ddMatches(items, text, 'abc')), ['Green Tea'], 'any of the barcodes');
  assert.deepEqual(names(ddMatches(items, text, '12')), ['Soap'], 'the key');
  assert.deepEqual(names(ddMatches(items, text, 'sp')), ['Soap'], 'the SKU');
  const many = Array.from({ length: 100 }, (_, i) => ({ id: i, name: `Item ${i}` }));
  assert.equal(ddMatches(many, text, 'item').length, DD_MATCH_LIMIT);
  assert.deepEqual(names(ddMatches(items, text, 'tea11')), [], 'no match across two fields');

  assert.deepEqual(names(gridMatches(items, '', 'NONE')), []);
  assert.deepEqual(names(gridMatches(items, '', '')), ['Green Tea', 'Soap']);
  assert.deepEqual(names(gridMatches(items, 'leaf', '')), ['Green Tea'], 'the brand');
  assert.deepEqual(names(gridMatches(items, '', 'Home')), ['Soap']);
  assert.deepEqual(names(gridMatches(items, 'tea', 'Home')), []);
});

test('the kept search texts follow records replaced in the list (a product edited meanwhile)', () => {
  const list = [
    { id: 1, name: 'Green Tea' },
    { id: 2, name: 'Soap' },
  ];
  const names = (found) => found.map((i) => i.name);
  const indexed = makeTextIndex((i) => ddHaystack(i, i.name));
  const cases = [
    ['first search', (l) => l, 'tea', ['Green Tea']],
    [
      'renamed at the same place',
      (l) => {
        l[0] = { id: 1, name: 'Black Coffee' };
        return l;
      },
      'tea',
      [],
    ],
    ['the new name is found', (l) => l, 'coffee', ['Black Coffee']],
    ['a shorter list of other records', () => [{ id: 3, name: 'Tea Bags' }], 'tea', ['Tea Bags']],
  ];
  let current = list;
  for (const [name, change, typed, want] of cases) {
    current = change(current);
    assert.deepEqual(names(ddMatches(current, indexed, typed)), want, `list: ${name}`);
    assert.deepEqual(names(gridMatches(current, typed, '')), want, `grid: ${name}`);
  }
});

function pick(line) {
  return [line.ctn, line.pcs];
}
