// The rows the self-order app reads: prices the till charges, no guessable
// passwords, the offer names, and change detection between runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildTables, changesOf, chunks, passwordHash } from '../../../app/cloud/publish-rows.js';

const NOW = '2027-01-03T10:00:00.000Z';
const secretFor = (c) => `secret-${c.id}`;
const product = (over) => ({ id: 1, name: 'Tea', piecesPerCarton: 12, basePricePiece: 10, stock: 30, ...over });

test('product rows carry the prices the till charges', () => {
  const cases = [
    { name: 'desired carton price', over: { desiredPriceCarton: 108 }, carton: 108, piece: 9 },
    { name: 'no desired price', over: { desiredPriceCarton: 0, desiredPricePiece: '' }, carton: 120, piece: 10 },
    { name: 'desired piece price', over: { desiredPricePiece: 11 }, carton: 120, piece: 11 },
    { name: 'no pieces per carton', over: { piecesPerCarton: 0, basePricePiece: 5 }, carton: 5, piece: 5, ppc: 1 },
  ];
  for (const c of cases) {
    const [{ rows }] = buildTables({ products: [product(c.over)] }, 'T', secretFor, NOW);
    const row = rows[0];
    assert.equal(row.price_per_carton, c.carton, c.name);
    assert.equal(row.price_per_piece, c.piece, c.name);
    assert.equal(row.pieces_per_carton, c.ppc ?? 12, c.name);
    assert.equal(row.brand, '', c.name);
    assert.equal(row.is_active, true);
    assert.equal('updated_at' in row, false, 'a built row has no time until it is sent');
  }
});

test('customer rows: the self-order password, or a secret nobody knows; "" for missing fields', () => {
  const cases = [
    { name: 'with password', c: { id: 4, name: 'Ali', phone: '0300 1234567', soPassword: 'pw1' }, password: 'pw1' },
    { name: 'no password', c: { id: 5, name: 'Bea', phone: '0300 7654321' }, password: 'secret-5' },
    { name: 'no phone, no password', c: { id: 6, name: 'Cy' }, password: 'secret-6', phone: '' },
  ];
  for (const { name, c, password, phone } of cases) {
    const row = buildTables({ customers: [c] }, 'T', secretFor, NOW)[1].rows[0];
    assert.equal(row.password_hash, Buffer.from(password, 'utf8').toString('base64'), name);
    assert.equal(row.phone, phone ?? c.phone, name);
    assert.equal(row.outlet_name, '', name);
    assert.ok(!String(row.password_hash).includes(Buffer.from('4567').toString('base64')), name);
  }
  assert.equal(passwordHash('añ'), Buffer.from('añ', 'utf8').toString('base64'));
});

test('offer rows of each type name their products', () => {
  const products = [product({ id: 1, name: 'Tea' }), product({ id: 2, name: 'Cup' })];
  const promos = [
    { id: 7, productId: 1, type: 'FreePieces', freeProductId: 2, requiredCartons: 2, freePiecesQty: 3 },
    { id: 8, productId: 1, type: 'CtnOff', ctnOffAmount: 15 },
    { id: 9, productId: 99 },
  ];
  const rows = buildTables({ products, promos }, 'T', secretFor, NOW)[2].rows;
  assert.deepEqual(
    rows.map((r) => [r.type, r.product_name, r.free_product_id, r.free_item_name, r.status]),
    [
      ['FreePieces', 'Tea', 2, 'Cup', 'Active'],
      ['CtnOff', 'Tea', null, 'Tea', 'Active'],
      ['FreePieces', '', null, '', 'Active'],
    ],
  );
  assert.equal(rows[1].ctn_off_amount, 15);
});

test('only changed rows are sent; deleted records are deactivated', () => {
  const build = (list) => buildTables({ products: list }, 'T', secretFor, NOW)[0].rows;
  const first = changesOf(build([product({ id: 1 }), product({ id: 2 })]), new Map(), NOW);
  assert.equal(first.send.length, 2);
  assert.ok(first.send.every((r) => r.updated_at === NOW));
  const second = changesOf(build([product({ id: 1, stock: 31 })]), first.next, NOW);
  assert.deepEqual(
    second.send.map((r) => r.id),
    [1],
  );
  assert.deepEqual(second.gone, [2]);
  assert.equal(changesOf(build([product({ id: 1, stock: 31 })]), second.next, NOW).send.length, 0);
});

test('bulk requests are cut at the limit', () => {
  const list = Array.from({ length: 501 }, (_, i) => i);
  assert.deepEqual(
    chunks(list, 500).map((c) => c.length),
    [500, 1],
  );
  assert.deepEqual(chunks(list.slice(0, 500), 500).length, 1);
});
