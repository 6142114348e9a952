import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { zavRsScan, INCOMPLETE_FILE } from '../../../app/lib/backup-scan.js';

const BOM = '\uFEFF';

// Each case: the file text and what a scan must report.
const CASES = [
  {
    name: 'escaped quotes and backslashes',
    text: JSON.stringify({ products: [{ id: 1, name: 'a"b\\', x: '\\"', y: '\\\\"}' }] }),
  },
  {
    name: 'braces and brackets inside strings',
    text: JSON.stringify({
      sales: [
        { id: 2, note: '}{][', k: ']' },
        { id: 3, s: '{"fake":[' },
      ],
      _meta: { counts: { sales: 2 } },
    }),
  },
  {
    name: 'multi-byte characters',
    text: JSON.stringify({ customers: [{ id: 1, name: 'Çay — 茶 🍵', emoji: '👩‍👩‍👧' }], _meta: { note: 'é' } }),
  },
  {
    name: 'a byte order mark',
    text: BOM + JSON.stringify({ lto: [{ id: 7, title: 'x' }], _meta: { counts: { lto: 1 } } }),
  },
  {
    name: 'nested objects and arrays in records',
    text: JSON.stringify({ drafts: [{ id: 1, items: [{ p: { q: { r: [1, { s: '}' }] } } }], a: {} }] }),
  },
  {
    name: 'values that are not objects are passed over',
    text: JSON.stringify({ trash: [1, 'x', [{ inner: 1 }], { ok: 1 }, null, true], other: 5, branches: [] }),
  },
  {
    name: 'a member name with escapes and braces',
    text: '{"we\\"ird{":[{"a":"\\\\"}],"plain":[{"b":2}]}',
    stores: ['weird{', 'plain'],
  },
];

// What the scanner must find, from a parse of the whole text.
function expected(c) {
  const data = JSON.parse(c.text.replace(/^\uFEFF/, ''));
  const stores = [];
  const items = [];
  let meta = null;
  const names = c.stores || Object.keys(data);
  let n = 0;
  for (const [key, value] of Object.entries(data)) {
    const name = names[n++];
    if (key === '_meta') meta = value;
    if (!Array.isArray(value)) continue;
    stores.push(name);
    for (const v of value) if (v && typeof v === 'object' && !Array.isArray(v)) items.push([name, v]);
  }
  return { stores, items, meta };
}

async function scan(text, slice) {
  const got = { stores: [], items: [], meta: null, chunks: [] };
  await zavRsScan(
    new Blob([text]),
    (name) => got.stores.push(name),
    (name, t) => got.items.push([name, t]),
    (t) => (got.meta = t),
    (p) => got.chunks.push(p),
    slice,
  );
  return got;
}

describe('backup scanner', () => {
  for (const c of CASES) {
    test(`${c.name}, split at every slice boundary`, async () => {
      const want = expected(c);
      const bytes = Buffer.byteLength(c.text);
      for (let slice = 1; slice <= bytes + 1; slice += 1) {
        const got = await scan(c.text, slice);
        const at = `slice ${slice}`;
        assert.deepEqual(got.stores, want.stores, at);
        // Each record is handed out as its exact text.
        assert.deepEqual(
          got.items.map(([n, t]) => [n, t]),
          want.items.map(([n, v]) => [n, JSON.stringify(v)]),
          at,
        );
        assert.deepEqual(got.meta === null ? null : JSON.parse(got.meta), want.meta, at);
        assert.equal(got.chunks.length, Math.max(1, Math.ceil(bytes / slice)), at);
        assert.equal(got.chunks.at(-1), 100, at);
      }
    });
  }

  test('every cut-off copy is refused', async () => {
    const text = CASES[2].text + '';
    const bytes = Buffer.from(text);
    for (let len = 0; len < bytes.length; len += 1) {
      await assert.rejects(
        zavRsScan(new Blob([bytes.subarray(0, len)]), null, null, null, null, 4),
        { message: INCOMPLETE_FILE },
        `cut at ${len}`,
      );
    }
  });

  test('files that are not a closed JSON value are refused', async () => {
    const bad = ['', BOM, '   ', '{"a":[{"b":1}]', '{"a":"open', '{}{', ']', 'hello world'];
    for (const text of bad) {
      await assert.rejects(zavRsScan(new Blob([text]), null, null, null, null, 3), { message: INCOMPLETE_FILE }, text);
    }
    // Bytes that are not UTF-8 would change a record's text: refused as well.
    const latin1 = Buffer.concat([Buffer.from('{"p":[{"n":"'), Buffer.from([0xe9]), Buffer.from('"}]}')]);
    await assert.rejects(zavRsScan(new Blob([latin1])), { message: INCOMPLETE_FILE });
  });
});
