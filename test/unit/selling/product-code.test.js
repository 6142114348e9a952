import { test } from 'node:test';
import assert from 'node:assert/strict';

// The folder puts its names on window when one exists, as in the page.
globalThis.window = {};
const { zavFindProductByCode, findProductByExactCode, zavBcAll, zavBcHas } = await import(
  '../../../app/selling/product-code.js'
);
await import('../../../app/selling/index.js');
const { state } = await import('../../../app/store/state.js');

const PRODUCTS = [
  { id: 1, name: 'Cola 330ml', barcode: '0049000050103', barcodes: ['0049000050103'], sku: '' },
  { id: 2, name: 'Soap bar', barcode: '012345678905', barcodes: ['012345678905', 'SOAP-ALT'], sku: 'sp-100' },
  { id: 3, name: 'Rice 5kg', barcode: '', barcodes: ['  4006381333931 '], sku: 'RICE-5' },
  { id: 4, name: 'Tea (by SKU only)', barcode: '', barcodes: [], sku: '0725272730706' },
  { id: 5, name: 'Biscuits UPC form', barcode: '111111111117', barcodes: ['111111111117'], sku: '' },
  { id: 6, name: 'Biscuits EAN form', barcode: '0111111111117', barcodes: ['0111111111117'], sku: '' },
  { id: 7, name: 'Duplicate of rice', barcode: '4006381333931', barcodes: ['4006381333931'], sku: '' },
  { id: 8, name: 'Legacy record', barcode: 'Abc-123' },
];

test('finds a product by any barcode or SKU, with the UPC-A / EAN-13 rule', () => {
  const cases = [
    ['12-digit UPC-A scan, stored as EAN-13 with the leading 0', '049000050103', 1],
    ['EAN-13 scan, stored as 12-digit UPC-A', '0012345678905', 2],
    ['12-digit scan finds a 13-digit SKU starting with 0', '725272730706', 4],
    ['13-digit scan finds a 12-digit SKU form', '0725272730706', 4],
    ['exact code beats the other form, whichever product comes first', '0111111111117', 6],
    ['exact 12-digit code beats the EAN-13 form', '111111111117', 5],
    ['second barcode of the list', 'soap-alt', 2],
    ['SKU, ignoring case', 'SP-100', 2],
    ['stored code with spaces around it', '4006381333931', 3],
    ['scan with spaces and other case', '  abc-123\n', 8],
    ['record without a barcode list', 'ABC-123', 8],
    ['13 digits not starting with 0 have no other form', '4049000050103', null],
    ['12 characters that are not all digits have no other form', '04900005010x', null],
    ['14 digits are not shortened', '00049000050103', null],
    ['unknown code', '999', null],
    ['empty code', '   ', null],
    ['missing code', undefined, null],
  ];
  for (const [name, code, id] of cases) {
    assert.equal(zavFindProductByCode(code, PRODUCTS)?.id ?? null, id, name);
  }
});

test('the first product holding a code wins', () => {
  assert.equal(zavFindProductByCode('4006381333931', PRODUCTS).id, 3);
  assert.equal(findProductByExactCode('4006381333931', PRODUCTS).id, 3);
});

test('typed codes match exactly, without the UPC-A rule', () => {
  assert.equal(findProductByExactCode(' RICE-5 ', PRODUCTS).id, 3);
  assert.equal(findProductByExactCode('049000050103', PRODUCTS), null);
  assert.equal(findProductByExactCode('', PRODUCTS), null);
});

test('the page names read the shared product list', () => {
  state.productsList = PRODUCTS;
  try {
    assert.equal(window.zavFindProductByCode('049000050103').id, 1);
    assert.equal(zavFindProductByCode('0012345678905').id, 2);
    state.productsList = [];
    assert.equal(window.zavFindProductByCode('049000050103'), null);
  } finally {
    state.productsList = [];
  }
  assert.equal(zavFindProductByCode('049000050103', null), null);
  assert.equal(window.zavBcAll, zavBcAll);
  assert.equal(window.zavBcHas, zavBcHas);
});

test('barcode list of a product', () => {
  const cases = [
    [{ barcode: ' 123 ', barcodes: ['123', 'abc', ' ABC ', '', null, 'x9'] }, ['123', 'abc', 'x9']],
    [{ barcode: '', barcodes: ['777', '888'] }, ['777', '888']],
    [{ barcode: 'only' }, ['only']],
    [{}, []],
    [null, []],
  ];
  for (const [product, want] of cases) assert.deepEqual(zavBcAll(product), want, JSON.stringify(product));

  const p = { barcode: 'AbC', barcodes: ['AbC', ' 555 '] };
  assert.equal(zavBcHas(p, 'abc'), true);
  assert.equal(zavBcHas(p, '555'), true);
  assert.equal(zavBcHas(p, '55'), false);
  assert.equal(zavBcHas(p, ''), false);
  assert.equal(zavBcHas({ barcode: '', barcodes: [''] }, ''), false);
});
