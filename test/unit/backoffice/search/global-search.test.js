// The global search over a seeded shop: field grades, ranking and the
// tie-break of groups, what a cashier is offered, the exact look-ups of the
// database, the scan limit's note and highlights built from escaped text.
import 'fake-indexeddb/auto';
import { describe, test, before, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../../support/fresh-db.js';
import { dbTx } from '../../../../app/store/db.js';
import { state } from '../../../../app/store/state.js';
import { SCREENS } from '../../../../app/screens.js';
import { setScreens, canAccessView } from '../../../../app/shell/views.js';
import { matchGrade, groupResults, highlightHtml, tokensOf } from '../../../../app/backoffice/search/gs-score.js';
import { searchLocal, GS_SCAN_LIMIT } from '../../../../app/backoffice/search/gs-local.js';
import { searchDatabase, dropSearchLists } from '../../../../app/backoffice/search/gs-db.js';
import { scanNote } from '../../../../app/backoffice/search/gs-search.js';
import { rememberSearch, recentSearches, GS_RECENT_KEY } from '../../../../app/backoffice/search/gs-panel.js';
import { MemoryStorage } from '../../store/memory-storage.js';

const CUSTOMERS = [
  { id: 1, name: 'Tea House', outletName: 'Main Rd', phone: '0300-111', area: 'Saddar', balance: 250 },
  { id: 2, name: 'Ali Traders', outletName: 'Tea Corner', phone: '0321 555', area: 'Tea Town' },
  { id: 42, name: 'Bilal', outletName: '', phone: '', area: '' },
];
const PRODUCTS = [
  { id: 1, name: 'Tea', brand: 'Leaf', category: 'Drinks', barcode: '8901', sku: 'TEA-1', stock: 0 },
  { id: 2, name: 'Green Tea', brand: 'Leaf', category: 'Drinks', stock: 3, minStock: 5 },
  { id: 3, name: 'Sugar', brand: 'Teaco', category: 'Grocery', stock: 90 },
];
const LISTS = {
  customers: CUSTOMERS,
  products: PRODUCTS,
  suppliers: [{ id: 1, name: 'Tea Importers', company: 'TI Ltd' }],
  promos: [{ id: 1, productId: 1, type: 'CartonDiscount', status: 'Active' }],
  taxGroups: [{ id: 1, name: 'GST', rate: 17 }],
};

const ctxFor = (lists = LISTS) => ({
  screens: SCREENS,
  lists,
  canOpen: canAccessView,
  productName: (id) => PRODUCTS.find((p) => p.id === id)?.name || '',
});
const signIn = (role) => {
  state.currentUser = { id: 1, username: role, role };
};
// Groups as [kind, [[title, score], ...]] in the order shown under "All".
const shown = (results, chip = 'all') =>
  groupResults(results, chip).map((g) => [g.kind, g.results.map((r) => [r.title, r.score])]);

before(() => setScreens(SCREENS));
beforeEach(() => signIn('admin'));

describe('field grades', () => {
  const CASES = [
    // field, token -> grade
    ['tea', 'tea', 4],
    ['tea house', 'tea', 3],
    ['green tea', 'tea', 2],
    ...['-', '_', '/', '.', '(', '@', '#'].map((sep) => [`x${sep}tea`, 'tea', 2]),
    ['xtea', 'tea', 1],
    ['steam tea', 'tea', 2], // the word start further on counts, not the first hit inside "steam"
    ['coffee', 'tea', 0],
    ['', 'tea', 0],
  ];
  for (const [field, token, grade] of CASES) {
    test(`"${token}" in "${field}" grades ${grade}`, () => assert.equal(matchGrade(field, token), grade));
  }
});

describe('ranking and tie-break over the seeded shop', () => {
  const CASES = [
    [
      'tea',
      [
        // product 40 and promo 40 tie: the kind order puts products first; customers and suppliers tie at 30
        [
          'product',
          [
            ['Tea', 40],
            ['Green Tea', 20],
            ['Sugar', 15],
          ],
        ],
        ['promo', [['Tea — Carton discount', 40]]],
        [
          'customer',
          [
            ['Tea House', 30],
            ['Ali Traders', 18],
          ],
        ],
        ['supplier', [['Tea Importers', 30]]],
      ],
    ],
    ['tea house', [['customer', [['Tea House', 50]]]]], // every word must match somewhere
    ['cust-42', [['customer', [['Bilal', 16]]]]],
    [
      'stock',
      [
        ['action', [['Stock adjustment / restock', 40]]], // label begins: 12 x 3 + 4
        [
          'page',
          [
            ['Inventory', 19],
            ['Products', 16],
          ],
        ], // keywords only: 3 x 3 + 10, 3 x 2 + 10
      ],
    ],
    [
      'gst',
      [
        ['tax', [['GST', 40]]],
        ['page', [['Tax Settings', 16]]], // a keyword: 3 x 2 + 10
        ['setting', [['Tax mode', 6]]],
      ],
    ],
    [
      'credit',
      [
        [
          'page',
          [
            ['Credit Notes', 46],
            ['Customers', 16],
            ['Reports', 16],
          ],
        ], // equal scores keep the menu order
        ['action', [['New credit note', 28]]],
      ],
    ],
    ['17%', [['tax', [['GST', 16]]]]],
    ['zzz', []],
  ];
  for (const [query, want] of CASES) {
    test(`"${query}"`, () => assert.deepEqual(shown(searchLocal(tokensOf(query), ctxFor()).results), want));
  }

  test('equal best scores order the groups by kind, whatever order the sources gave', () => {
    const r = (kind, score) => ({ kind, score, title: kind });
    const results = [
      r('user', 10),
      r('draft', 10),
      r('supplier', 10),
      r('setting', 10),
      r('action', 10),
      r('page', 10),
      r('cn', 12),
    ];
    assert.deepEqual(
      groupResults(results).map((g) => g.kind),
      ['cn', 'page', 'action', 'setting', 'draft', 'supplier', 'user'],
    );
  });

  test('one-letter words search no records; pages, settings and actions still match', () => {
    const kinds = new Set(searchLocal(tokensOf('t'), ctxFor()).results.map((r) => r.kind));
    assert.ok(kinds.size > 0);
    assert.deepEqual(
      [...kinds].filter((k) => !['page', 'setting', 'action'].includes(k)),
      [],
    );
  });

  test('badges: money due, out of stock, low stock', () => {
    const byTitle = Object.fromEntries(searchLocal(tokensOf('tea'), ctxFor()).results.map((r) => [r.title, r.badge]));
    assert.deepEqual(
      [byTitle['Tea House'], byTitle['Ali Traders'], byTitle.Tea, byTitle['Green Tea'], byTitle.Sugar],
      ['Due 250.00', undefined, 'Out of stock', 'Low stock', undefined],
    );
  });

  test('a group shows 5 under "All", 30 under its chip', () => {
    const many = Array.from({ length: 40 }, (_, i) => ({ id: i + 1, name: `Tea ${i + 1}` }));
    const results = searchLocal(tokensOf('tea'), ctxFor({ products: many })).results;
    const sizes = (chip) => groupResults(results, chip).map((g) => [g.kind, g.results.length, g.more]);
    assert.deepEqual(sizes('all'), [['product', 5, 20]]); // the best 25 products are kept
    assert.deepEqual(sizes('items'), [['product', 25, 0]]);
    assert.deepEqual(sizes('contacts'), []);
  });
});

describe('what a cashier is offered', () => {
  const CASES = [
    // query -> kinds an administrator gets, kinds a cashier gets
    ['tea', ['product', 'promo', 'customer', 'supplier'], []],
    ['gst', ['tax', 'page', 'setting'], []],
    ['password', ['setting', 'page'], []],
    ['user', ['page', 'action'], []],
    ['credit', ['page', 'action'], ['page', 'action']],
    ['invoices', ['page', 'setting'], ['page']],
  ];
  for (const [query, admin, cashier] of CASES) {
    test(`"${query}"`, () => {
      const kinds = () => groupResults(searchLocal(tokensOf(query), ctxFor()).results).map((g) => g.kind);
      assert.deepEqual(kinds(), admin);
      signIn('cashier');
      assert.deepEqual(kinds(), cashier);
    });
  }

  test('a cashier finds the credit notes page and action, not the customers or reports', () => {
    signIn('cashier');
    const titles = searchLocal(tokensOf('credit'), ctxFor()).results.map((r) => [r.kind, r.title]);
    assert.deepEqual(titles, [
      ['page', 'Credit Notes'],
      ['action', 'New credit note'],
    ]);
  });
});

describe('database sources', () => {
  before(async () => {
    await freshDb();
    dropSearchLists();
    const sale = (id, date, customerId = null) => ({ id, date, customerId, totalPayable: 10, paymentMethod: 'Cash' });
    await dbTx('sales', 'readwrite', (s) => {
      for (const r of [
        sale(5, '2026-03-01T09:00:00.000Z'),
        sale(12, '2026-03-02T08:00:00.000Z', 1),
        sale(50, '2026-03-02T11:00:00.000Z', 1),
        sale(51, '2026-03-03T11:00:00.000Z', 1),
        sale(52, '2026-03-04T11:00:00.000Z', 1),
      ])
        s.put(r);
    });
    await dbTx('credit_notes', 'readwrite', (s) =>
      s.put({ id: 12, date: '2026-03-03T10:00:00.000Z', originalInvoiceNumber: 'ZAV-50', settlement: 'Cash' }),
    );
    await dbTx('drafts', 'readwrite', (s) => s.put({ id: 3, date: '2026-03-04T10:00:00.000Z', customerId: 1 }));
    await dbTx('users', 'readwrite', (s) => s.put({ id: 1, username: 'owner', name: 'Shop Owner', role: 'admin' }));
  });

  const run = async (query) => {
    const tokens = tokensOf(query);
    const local = searchLocal(tokens, ctxFor());
    const db = await searchDatabase(query, tokens, {
      ...ctxFor(),
      topCustomers: local.topCustomers,
      customerName: (id) => CUSTOMERS.find((c) => c.id === id)?.name || '',
    });
    return db.results.map((r) => [r.kind, r.title, r.score]);
  };

  const CASES = [
    ['5', [['invoice', 'ZAV-5', 100]]], // the exact number only, not ZAV-50..52
    ['zav-12', [['invoice', 'ZAV-12', 100]]],
    ['# 12', [['invoice', 'ZAV-12', 100]]],
    ['zav 99', []],
    ['cn-12', [['cn', 'CN-000012', 100]]],
    ['CN000012', [['cn', 'CN-000012', 100]]],
    [
      '2026-03-02',
      [
        ['invoice', 'ZAV-12', 30],
        ['invoice', 'ZAV-50', 29],
      ],
    ],
    ['draft-3', [['draft', 'DRAFT-3', 40]]],
    [
      'zav-50',
      [
        ['invoice', 'ZAV-50', 100],
        ['cn', 'CN-000012', 32],
      ],
    ],
    [
      'tea house', // the best customer's three newest invoices, then the draft that names them
      [
        ['invoice', 'ZAV-52', 20],
        ['invoice', 'ZAV-51', 19],
        ['invoice', 'ZAV-50', 18],
        ['draft', 'DRAFT-3', 30],
      ],
    ],
    ['owner', [['user', 'owner', 40]]],
  ];
  for (const [query, want] of CASES) {
    test(`"${query}"`, async () => assert.deepEqual(await run(query), want));
  }

  test('a cashier gets invoices and credit notes, never users', async () => {
    signIn('cashier');
    assert.deepEqual(await run('owner'), []);
    assert.deepEqual(await run('5'), [['invoice', 'ZAV-5', 100]]);
    assert.deepEqual(await run('cn-12'), [['cn', 'CN-000012', 100]]);
  });
});

describe('scan limit', () => {
  const customers = (n) =>
    Array.from({ length: n }, (_, i) => ({ id: i + 1, name: i === 0 ? 'Alpha Oldest' : `Shop ${i + 1}` }));
  const CASES = [
    // customers in the list -> note, the oldest found by a partial name, by its exact number
    [GS_SCAN_LIMIT, '', true, false],
    [
      GS_SCAN_LIMIT + 1,
      'Searched the latest: customers 20,000 of 20,001. For older ones, type the exact number or barcode.',
      false,
      true,
    ],
  ];
  for (const [n, note, byName, byNumberExact] of CASES) {
    test(`${n} customers`, () => {
      const ctx = ctxFor({ customers: customers(n) });
      const named = searchLocal(tokensOf('alpha'), ctx);
      assert.equal(scanNote(named.cut), note);
      assert.equal(
        named.results.some((r) => r.title === 'Alpha Oldest'),
        byName,
      );
      const numbered = searchLocal(tokensOf('cust-1'), ctx).results.find((r) => r.title === 'Alpha Oldest');
      assert.equal(numbered?.score === 100, byNumberExact, 'looked up directly only past the limit');
    });
  }
});

describe('highlights are made from escaped text', () => {
  const CASES = [
    ['<img src=x onerror=alert(1)>', 'img', '&lt;<mark>img</mark> src=x onerror=alert(1)&gt;'],
    ['<img src=x onerror=alert(1)>', 'zzz', '&lt;img src=x onerror=alert(1)&gt;'],
    ['Tom & Jerry', 'jerry', 'Tom &amp; <mark>Jerry</mark>'],
    ['AT&T', '&t', 'AT<mark>&amp;T</mark>'], // matched on the text, not on its escaped form
    ['say "hi"', '"hi"', 'say <mark>&quot;hi&quot;</mark>'],
    ["O'Neil", "o'", '<mark>O&#39;</mark>Neil'],
    ['Tea tea', 'tea', '<mark>Tea</mark> <mark>tea</mark>'],
    ['Tea', 'te ea', '<mark>Tea</mark>'], // overlapping words make one mark
    [null, 'x', ''],
  ];
  for (const [text, query, html] of CASES) {
    test(`${JSON.stringify(text)} / ${query}`, () => assert.equal(highlightHtml(text, tokensOf(query)), html));
  }
});

describe('recent searches', () => {
  test('the last three chosen queries of 2 characters or more, newest first, without repeats', () => {
    const storage = new MemoryStorage();
    const steps = [
      ['tea', ['tea']],
      ['t', ['tea']], // too short to keep
      ['  zav-5 ', ['zav-5', 'tea']],
      ['soap', ['soap', 'zav-5', 'tea']],
      ['tea', ['tea', 'soap', 'zav-5']], // chosen again: moves to the front, once
      ['oil', ['oil', 'tea', 'soap']],
    ];
    for (const [query, want] of steps) assert.deepEqual(rememberSearch(query, storage), want, query);
    assert.deepEqual(JSON.parse(storage.getItem(GS_RECENT_KEY)), ['oil', 'tea', 'soap']);
    storage.setItem(GS_RECENT_KEY, '{broken');
    assert.deepEqual(recentSearches(storage), []);
  });
});
