// The product form's rules: the checks in order with their messages, the
// stored record, the duplicate-code lookup and the catalogue filter.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  checkProductForm,
  buildProductRecord,
  findDuplicateCode,
  filterProducts,
  MSG_NAME_REQUIRED,
} from '../../../../app/backoffice/products/product-record.js';

const FORM = {
  name: 'Tea',
  ppc: '12',
  min: '',
  costCtn: '120',
  baseCtn: '120',
  desCtn: '120',
  desPcs: '10',
  b2cCtn: '',
  b2cPcs: '',
};
const form = (patch) => ({ ...FORM, ...patch });

describe('checking the form', () => {
  const REFUSED = [
    ['empty name', { name: '  ' }, MSG_NAME_REQUIRED],
    ['non-numeric cost', { costCtn: '12a' }, 'Cost Price / Carton must be a number.'],
    ['negative base', { baseCtn: '-1' }, 'Base Selling Price / Carton cannot be negative.'],
    ['negative B2C addition', { b2cPcs: '-0.5' }, 'B2C addition cannot be negative.'],
    [
      'desired carton above base',
      { desCtn: '121' },
      'Desired Selling Price / Carton cannot be higher than the Base price.\nDesired: 121.00\nBase price per carton: 120.00\nPlease lower the desired price (or raise the base price).',
    ],
    ['desired piece 10.01 over 120 per 12', { desPcs: '10.01' }, /^Desired Selling Price \/ Piece cannot be higher/],
    [
      'carton addition too high',
      { desCtn: '100', b2cCtn: '30' },
      'B2C Addition / Carton is too high.\nDesired 100.00 + addition 30.00 = 130.00 is above the Base price per carton (120.00).\nMaximum allowed: 20.00',
    ],
    [
      'piece addition too high',
      { desPcs: '9', b2cPcs: '2' },
      /B2C Addition \/ Piece is too high\.[\s\S]*Maximum allowed: 1\.00$/,
    ],
  ];
  for (const [name, patch, message] of REFUSED) {
    test(`refused: ${name}`, () => assert.throws(() => checkProductForm(form(patch)), { message }));
  }

  test('a desired piece price of 10.004 with 120 per 12 pieces is accepted', () => {
    assert.equal(checkProductForm(form({ desPcs: '10.004' })).desPcs, 10.004);
  });

  test('pieces per carton and minimum stock fall back to 1 and 5', () => {
    for (const [ppc, min, want] of [
      ['', '0', [1, 5]],
      ['-3', '', [1, 5]],
      ['6.7', '8.9', [6, 8]],
    ]) {
      const n = checkProductForm(form({ ppc, min, costCtn: '', baseCtn: '999', desCtn: '', desPcs: '' }));
      assert.deepEqual([n.ppc, n.minStock], want, `ppc "${ppc}", min "${min}"`);
    }
  });
});

describe('the stored record', () => {
  test('12 a carton, carton cost 120: the piece cost is 10; barcodes in order, the first is the main one', () => {
    const values = form({ brand: 'B', category: 'C', sku: ' T-1 ', supplierText: '' });
    const r = buildProductRecord(values, checkProductForm(values), { supplier: null, barcodes: ['111', '222'] });
    assert.deepEqual(
      [r.costPrice, r.basePricePiece, r.desiredPriceCarton, r.desiredPricePiece, r.barcode, r.barcodes, r.sku],
      [10, 10, 120, 10, '111', ['111', '222'], 'T-1'],
    );
    assert.deepEqual(
      [r.supplierId, r.supplierName, r.stock, r.batches, r.minStock, 'id' in r],
      [null, 'N/A', 0, [], 5, false],
    );
  });

  test('a chosen supplier gives its key and name; a typed one only its name', () => {
    const n = checkProductForm(FORM);
    const chosen = buildProductRecord({ ...FORM, supplierText: 'x' }, n, {
      supplier: { id: 4, name: 'Acme' },
      barcodes: [],
    });
    const typed = buildProductRecord({ ...FORM, supplierText: ' Bolt ' }, n, { supplier: null, barcodes: [] });
    assert.deepEqual(
      [chosen.supplierId, chosen.supplierName, typed.supplierId, typed.supplierName],
      [4, 'Acme', null, 'Bolt'],
    );
  });
});

describe('duplicate codes and the list', () => {
  const PRODUCTS = [
    { id: 1, name: 'Tea', barcode: 'ABC', barcodes: ['ABC', 'X2'], sku: 'T1', stock: 0, minStock: 5 },
    { id: 2, name: 'Soap', barcode: '', barcodes: [], sku: 'S1', brand: 'Clean', stock: 3, minStock: 5 },
    { id: 3, name: 'Rice', barcode: '', barcodes: [], sku: '', stock: 30 },
  ];

  test('any barcode or the SKU against any code of another product, ignoring case', () => {
    assert.equal(findDuplicateCode(PRODUCTS, ['x2'], '', 9)?.name, 'Tea');
    assert.equal(findDuplicateCode(PRODUCTS, [], 's1', 9)?.name, 'Soap');
    assert.equal(findDuplicateCode(PRODUCTS, ['abc'], '', 1), null, 'the product itself does not count');
    assert.equal(findDuplicateCode(PRODUCTS, [], '', 9), null);
  });

  test('search by name, brand, SKU or any barcode; low stock leaves out stock 0; newest first', () => {
    const names = (...args) => filterProducts(PRODUCTS, ...args).map((p) => p.name);
    assert.deepEqual(names('', 'ALL'), ['Rice', 'Soap', 'Tea']);
    assert.deepEqual(names('clean', 'ALL'), ['Soap']);
    assert.deepEqual(names('abc', 'ALL'), ['Tea'], 'the main barcode');
    assert.deepEqual(names('x2', 'ALL'), ['Tea'], 'a second barcode');
    assert.deepEqual(names('abcx', 'ALL'), [], 'no match across two codes');
    assert.deepEqual(names('', 'LOW'), ['Soap']);
    assert.deepEqual(names('', 'OUT'), ['Tea']);
  });
});

describe('the list while typing', () => {
  const item = (id, name, more = {}) => ({
    id,
    name,
    brand: id % 2 ? 'Crown' : 'Star',
    sku: `SKU-${id}`,
    barcode: String(890000 + id),
    barcodes: [String(890000 + id), `ALT${id}`],
    stock: id % 5,
    minStock: 2,
    ...more,
  });
  const START = Array.from({ length: 40 }, (_, i) => item(i + 1, `${['Sugar', 'Rice', 'Tea'][i % 3]} Pack ${i + 1}`));
  // What the list shows without any memory of the keystrokes before.
  const plain = (list, text, stock) => {
    const want = String(text ?? '')
      .trim()
      .toLowerCase();
    return list
      .filter((p) => {
        const hay = [p.name, p.brand, p.sku, p.barcode, ...(p.barcodes || [])].map((v) =>
          String(v ?? '').toLowerCase(),
        );
        if (want && !hay.some((h) => h.includes(want))) return false;
        const s = Number(p.stock) || 0;
        if (stock === 'LOW') return s > 0 && s <= (p.minStock ?? 5);
        if (stock === 'OUT') return s <= 0;
        return true;
      })
      .sort((a, b) => b.id - a.id)
      .map((p) => p.id);
  };
  // Keystrokes in order, each on the list as it is then (a write hands over a new list).
  const edited = START.map((p) => (p.id === 15 ? item(15, 'Rice Pack 15') : p));
  const added = [...START, item(41, 'Sugar Pack 41')];
  const deleted = START.filter((p) => p.id !== 4);
  const STEPS = [
    ['', START, 'ALL', 'empty'],
    ['s', START, 'ALL', 'one letter'],
    ['su', START, 'ALL', 'typing on'],
    ['SUG', START, 'ALL', 'mixed case'],
    ['sugar', START, 'LOW', 'the stock filter'],
    ['sugar', START, 'ALL', 'the stock filter off again'],
    ['sugarx', START, 'ALL', 'no match'],
    ['sugar', START, 'ALL', 'a letter taken back'],
    ['rice', START, 'ALL', 'a name'],
    ['rice p', edited, 'ALL', 'a product renamed since'],
    ['sugar', START, 'ALL', 'the list before the addition'],
    ['sugar p', added, 'ALL', 'a product added since'],
    ['sugar pa', deleted, 'ALL', 'a product deleted since'],
    ['sku-1', deleted, 'ALL', 'a SKU'],
    ['sku-17', deleted, 'ALL', 'a longer SKU'],
    ['890007', deleted, 'ALL', 'a barcode'],
    ['alt3', deleted, 'ALL', 'a second barcode'],
    ['crown', deleted, 'OUT', 'a brand, out of stock'],
    [' TEA ', deleted, 'ALL', 'spaces around'],
  ];

  test('each keystroke shows what a plain filter of the list shows', () => {
    for (const [text, list, stock, what] of STEPS) {
      assert.deepEqual(
        filterProducts(list, text, stock).map((p) => p.id),
        plain(list, text, stock),
        `${what} (${JSON.stringify(text)})`,
      );
    }
  });

  test('a stock change made in place counts at the next keystroke', () => {
    const list = START.map((p) => ({ ...p }));
    assert.deepEqual(
      filterProducts(list, 'rice', 'OUT').map((p) => p.id),
      plain(list, 'rice', 'OUT'),
    );
    list[1].stock = 0; // a sale writes the stock into the listed product
    assert.deepEqual(
      filterProducts(list, 'rice p', 'OUT').map((p) => p.id),
      plain(list, 'rice p', 'OUT'),
    );
    assert.ok(filterProducts(list, 'rice pa', 'OUT').some((p) => p.id === 2));
  });
});
