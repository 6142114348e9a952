// Which recovery file holds a record, and what the manifest says.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bucketOf,
  chunkName,
  chunkText,
  manifestText,
  parseChunkName,
  rangeBuckets,
  readChunk,
  sortChunkNames,
} from '../../../app/lib/rc-layout.js';

test('a key goes to the file of its bucket of 500', () => {
  const cases = [
    [0, 0, 'sales_000000.json'],
    [499, 0, 'sales_000000.json'],
    [500, 1, 'sales_000001.json'],
    [1234, 2, 'sales_000002.json'],
    [1999, 3, 'sales_000003.json'],
    [2000, 4, 'sales_000004.json'],
    [1.5, 0, 'sales_000000.json'],
    [499999999, 999999, 'sales_999999.json'],
    [-1, 'o', 'sales_o.json'],
    ['cfg', 'o', 'sales_o.json'],
    [Infinity, 'o', 'sales_o.json'],
    [NaN, 'o', 'sales_o.json'],
  ];
  for (const [key, bucket, name] of cases) {
    assert.equal(bucketOf(key), bucket, String(key));
    assert.equal(chunkName('sales', bucket), name, String(key));
    assert.deepEqual(parseChunkName(name), { store: 'sales', bucket }, name);
  }
});

test('only chunk names parse as chunks', () => {
  const cases = [
    ['business_names_000001.json', { store: 'business_names', bucket: 1 }],
    ['inventory_logs_o.json', { store: 'inventory_logs', bucket: 'o' }],
    ['sales_00003.json', null],
    ['sales_0000003.json', null],
    ['sales_000003.json.new', null],
    ['_manifest.json', null],
    ['_commit.json', null],
  ];
  for (const [name, want] of cases) assert.deepEqual(parseChunkName(name), want, name);
});

test('a deleted key range marks its buckets, or the whole store from 5,000 buckets on', () => {
  const cases = [
    [0, 499, [0]],
    [499, 500, [0, 1]],
    [1000, 2499, [2, 3, 4]],
    [0, 4999 * 500 + 499, 5000],
    [0, 5000 * 500, null],
    [undefined, 10, null],
    [-5, 10, null],
    [0, 'z', null],
  ];
  for (const [lower, upper, want] of cases) {
    const got = rangeBuckets(lower, upper);
    if (typeof want === 'number') assert.equal(got.length, want, `${lower}..${upper}`);
    else assert.deepEqual(got, want, `${lower}..${upper}`);
  }
});

test('the manifest and a chunk file hold what a restore reads back', () => {
  const now = new Date('2026-05-01T10:00:00Z');
  assert.deepEqual(JSON.parse(manifestText({ state: 'syncing', dbId: 'dbx1', version: undefined, now })), {
    app: 'ZAV',
    v: 1,
    chunk: 500,
    state: 'syncing',
    dbId: 'dbx1',
    time: '2026-05-01T10:00:00.000Z',
    version: '',
  });
  assert.equal(JSON.parse(manifestText({ state: 'ready', dbId: 'd', version: '2.1', now })).version, '2.1');
  const records = [{ id: 1000 }, { id: 1001, name: 'x' }];
  const text = chunkText('sales', 2, records);
  assert.deepEqual(JSON.parse(text), { s: 'sales', b: '2', n: 2, r: records });
  assert.deepEqual(readChunk('sales_000002.json', text), records);
});

test('a chunk file that does not match itself is damaged', () => {
  const cases = [
    ['not json', 'sales_000000.json'],
    [JSON.stringify({ s: 'products', b: '0', n: 0, r: [] }), 'sales_000000.json'],
    [JSON.stringify({ s: 'sales', b: '0', n: 2, r: [{ id: 1 }] }), 'sales_000000.json'],
    [JSON.stringify({ s: 'sales', b: '0', n: 1, r: { id: 1 } }), 'sales_000000.json'],
  ];
  for (const [text, name] of cases) assert.throws(() => readChunk(name, text), { message: name + ' is damaged.' });
});

test('restore order is by store, then bucket, "o" last', () => {
  const names = ['sales_o.json', 'sales_000010.json', 'products_000001.json', 'sales_000002.json'];
  assert.deepEqual(sortChunkNames(names), [
    'products_000001.json',
    'sales_000002.json',
    'sales_000010.json',
    'sales_o.json',
  ]);
});
