import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../support/node-compat.js';
import {
  normalizeRecord,
  RECORD_KINDS,
  productSnapshot,
  PRODUCT_SNAPSHOT_FIELDS,
  snapshotLines,
  generatePaymentId,
  createSidePayment,
  invoiceCreditState,
  isSlimmed,
  linePieces,
  creditNoteNumber,
  userShortName,
  zavGetArchiveMonths,
} from '../../../app/lib/records.js';

test('absent fields read as their defaults; present values, null included, stay', () => {
  const cases = [
    [
      'product',
      {},
      { piecesPerCarton: 1, minStock: 5, supplierName: 'N/A', barcode: '', barcodes: [], stock: 0, batches: [] },
    ],
    ['product', { piecesPerCarton: 0 }, { piecesPerCarton: 1 }],
    ['product', { piecesPerCarton: '12' }, { piecesPerCarton: 12 }],
    ['product', { barcode: '111' }, { barcodes: ['111'] }],
    ['product', { barcodes: ['222', '333'] }, { barcode: '222' }],
    ['product', { minStock: 0, supplierId: null }, { minStock: 0, supplierId: null }],
    [
      'invoice',
      {},
      {
        customerId: null,
        status: 'Paid',
        taxMode: 'disabled',
        sidePayments: [],
        isReversed: false,
        priceMode: 'NORMAL',
      },
    ],
    ['invoice', { creditAdded: 40 }, { status: 'Unpaid / Partial', originalCreditAdded: 40 }],
    ['creditNote', {}, { type: 'INDEPENDENT', settlement: 'None', originalInvoiceId: null, items: [] }],
    ['creditNote', { originalInvoiceId: 12 }, { type: 'FROM_INVOICE' }],
    [
      'customer',
      {},
      {
        balance: 0,
        creditLimit: 0,
        discountPct: 0,
        taxGroupId: null,
        creditLedger: [],
        creditAdjustments: [],
        type: undefined,
      },
    ],
    ['user', { username: 'jo' }, { name: 'jo', role: 'cashier', backupPassword: '' }],
    ['user', { username: 'jo', createdAt: '2024-01-01T00:00:00.000Z' }, { created: '2024-01-01T00:00:00.000Z' }],
    [
      'settings',
      {},
      {
        id: 1,
        currencySymbol: '',
        taxMode: 'disabled',
        walkInTaxGroupId: null,
        archiveYears: 2,
        lastBackupExport: null,
        supportContact: '',
      },
    ],
    ['settings', { currencySymbol: '', taxGroups: [] }, { currencySymbol: '', taxGroups: [] }],
    ['promotion', {}, { status: 'Active', freeProductId: null, startDate: null, endDate: null, ctnOffAmount: 0 }],
    ['logEntry', {}, { user: 'System', branch: 'Main Branch', expiry: null }],
    ['trash', {}, { deletedBy: 'System' }],
    ['sidePayment', { amount: 5 }, { method: 'Cash', note: '', receivedBy: 'System', amount: 5 }],
    [
      'archivedSummary',
      { period: '2024-03', totalSales: 90 },
      { totalSales: 90, taxIncl: 0, cashInflows: 0, invoiceCount: 0 },
    ],
  ];
  for (const [kind, input, expect] of cases) {
    const out = normalizeRecord(kind, input);
    for (const [field, value] of Object.entries(expect)) {
      assert.deepEqual(out[field], value, `${kind} ${JSON.stringify(input)} .${field}`);
    }
  }
  assert.deepEqual(
    normalizeRecord('settings', {}).taxGroups.map((g) => g.rate),
    [2.5, 0.5],
  );
  assert.throws(() => normalizeRecord('nonsense', {}), TypeError);
  assert.ok(RECORD_KINDS.includes('businessName'));
});

test('normalizing copies: the input and shared defaults are never changed', () => {
  const input = { name: 'Tea' };
  const a = normalizeRecord('product', input);
  a.batches.push({ qty: 1 });
  assert.deepEqual(input, { name: 'Tea' });
  assert.deepEqual(normalizeRecord('product', {}).batches, []);
  assert.equal(
    isSlimmed(normalizeRecord('invoice', { slimmed: true })),
    true,
    'no items are made up for a slimmed invoice',
  );
  assert.equal(isSlimmed(normalizeRecord('invoice', { items: [] })), false);
});

test('invoice lines keep a product snapshot without stock or batches', () => {
  const product = {
    id: 4,
    name: 'Soap',
    piecesPerCarton: 0,
    stock: 99,
    batches: [{ qty: 99 }],
    costPrice: 1.5,
    extra: 'x',
  };
  const snap = productSnapshot(product);
  assert.deepEqual(Object.keys(snap), PRODUCT_SNAPSHOT_FIELDS);
  assert.equal(snap.piecesPerCarton, 1);
  assert.equal(snap.costPrice, 1.5);
  assert.equal('stock' in snap || 'batches' in snap || 'extra' in snap, false);
  const [line] = snapshotLines([{ product, ctn: 2, pcs: 0.5 }, { ctn: 1 }]);
  assert.deepEqual(line, { product: snap, ctn: 2, pcs: 0.5 });
  assert.equal(linePieces({ product: { piecesPerCarton: 12 }, ctn: 2, pcs: 1.5 }), 25.5);
  assert.equal(linePieces({ product: {}, ctn: 3, pcs: 0 }), 3);
});

test('payment ids have the form PAY-<ms>-<5 base-36 characters> and differ', () => {
  const ids = new Set();
  for (let i = 0; i < 100; i++) {
    const id = generatePaymentId(1700000000000);
    assert.match(id, /^PAY-1700000000000-[0-9a-z]{5}$/);
    ids.add(id);
  }
  assert.ok(ids.size > 95);
  const p = createSidePayment(
    { date: '2025-03-01', amount: '10.005', method: 'Digital', receivedBy: 'jo' },
    new Date('2025-03-02T10:00:00.000Z'),
  );
  assert.match(p.paymentId, /^PAY-1740909600000-/);
  assert.deepEqual(
    { ...p, paymentId: 0 },
    {
      paymentId: 0,
      date: '2025-03-01',
      amount: 10.01,
      method: 'Digital',
      note: '',
      receivedBy: 'jo',
      recordedAt: '2025-03-02T10:00:00.000Z',
    },
  );
});

test('a side payment without a chosen date is dated on the local calendar day', () => {
  const tz = process.env.TZ;
  process.env.TZ = 'Asia/Karachi'; // UTC+5: 20:30 UTC is already the next day there
  try {
    assert.equal(createSidePayment({ amount: 1 }, new Date('2025-03-01T20:30:00.000Z')).date, '2025-03-02');
  } finally {
    if (tz === undefined) delete process.env.TZ;
    else process.env.TZ = tz;
  }
});

test('what an invoice still owes, and its status', () => {
  const cases = [
    [100, 100, 0, 'Paid'],
    [100, 99.995, 0, 'Paid'],
    [100, 60, 40, 'Unpaid / Partial'],
    [100, 120, 0, 'Paid'],
    [0.3, 0.1, 0.2, 'Unpaid / Partial'],
  ];
  for (const [total, paid, credit, status] of cases) {
    assert.deepEqual(invoiceCreditState(total, paid), { creditAdded: credit, status }, `${total}/${paid}`);
  }
});

test('numbers and short names as shown', () => {
  assert.equal(creditNoteNumber(42), 'CN-000042');
  assert.equal(userShortName('maria'), 'MAR');
  assert.equal(userShortName(''), 'SYS');
});

test('archive months: the stored months, else years × 12, within 3-12', () => {
  const cases = [
    [{ archiveMonths: 6 }, 6],
    [{ archiveMonths: '9' }, 9],
    [{ archiveMonths: 2 }, 3],
    [{ archiveMonths: 24 }, 12],
    [{ archiveYears: 1 }, 12],
    [{ archiveYears: 2 }, 12],
    [{ archiveMonths: 'x', archiveYears: 0 }, 3],
    [{}, 12],
    [null, 12],
  ];
  for (const [rec, months] of cases) assert.equal(zavGetArchiveMonths(rec), months, JSON.stringify(rec));
});
