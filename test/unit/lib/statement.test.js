import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { buildStatement, lastZeroBalanceDate } from '../../../app/lib/statement.js';
import { inZone } from '../../support/zone.js';

// Noon UTC keeps every record on the same calendar day in any nearby time zone.
const at = (day) => `${day}T12:00:00.000Z`;
const sp = (date, amount, method = 'Cash') => ({ paymentId: `PAY-${date}`, date, amount, method, note: '' });

// A customer who buys for cash, on credit and part-paid, pays against the
// invoices, returns goods twice and has two manual changes.
const INVOICES = [
  {
    id: 1,
    date: at('2025-01-05'),
    totalPayable: 300,
    tenderedAmount: 300,
    creditAdded: 0,
    originalCreditAdded: 0,
    paymentMethod: 'Cash',
    status: 'Paid',
  },
  {
    id: 2,
    date: at('2025-01-10'),
    totalPayable: 1000,
    tenderedAmount: 500,
    creditAdded: 500,
    originalCreditAdded: 1000,
    paymentMethod: 'Credit',
    status: 'Unpaid / Partial',
    sidePayments: [sp('2025-01-20', 200), sp('2025-02-05', 300, 'Digital')],
  },
  {
    id: 4,
    date: at('2025-01-15'),
    totalPayable: 400,
    tenderedAmount: 0,
    creditAdded: 0,
    originalCreditAdded: 400,
    paymentMethod: 'Credit',
    status: 'Reversed',
    isReversed: true,
  },
  // No originalCreditAdded: the credit is what is owed plus what was paid since.
  {
    id: 3,
    date: at('2025-02-01'),
    totalPayable: 600,
    tenderedAmount: 250,
    creditAdded: 350,
    paymentMethod: 'Credit',
    status: 'Unpaid / Partial',
  },
];
const NOTES = [
  {
    id: 1,
    date: at('2025-02-10'),
    type: 'FROM_INVOICE',
    originalInvoiceNumber: 'ZAV-2',
    totalPayable: 200,
    settlement: 'Credit',
    settlementSplit: { credit: 120, cash: 80, digital: 0 },
  },
  { id: 2, date: at('2025-02-12'), type: 'INDEPENDENT', totalPayable: 50, settlement: 'Credit' },
];
const adj = (day, adjustment, type, extra = {}) => ({
  date: at(day),
  paymentDate: day,
  adjustment,
  type,
  source: 'customer_directory',
  note: `${type} ${day}`,
  ...extra,
});
const CUSTOMER = {
  id: 5,
  name: 'Corner & Sons',
  balance: 655,
  creditAdjustments: [
    // Carried by invoice 2's side payment already: never counted twice.
    adj('2025-02-05', -300, 'payment_received', { source: 'invoice_payment', invoiceId: 'ZAV-2' }),
    adj('2025-02-15', 75, 'manual_adjustment'),
    adj('2025-02-20', -100, 'manual_credit_payment', { paymentMethod: 'Cash' }),
  ],
};

const story = (st) => st.rows.map((r) => [r.kind, r.doc, r.effect, r.balanceAfter]);

describe('the account statement rebuild', () => {
  test('every running balance, worked by hand, ends at the stored balance', () => {
    const st = buildStatement(CUSTOMER, INVOICES, NOTES);
    assert.deepEqual(story(st), [
      ['invoice', 'ZAV-1', 0, 0],
      ['invoice', 'ZAV-2', 1000, 1000],
      ['invoice', 'ZAV-4', 0, 1000],
      ['receipt', 'RECEIPT', -200, 800],
      ['invoice', 'ZAV-3', 350, 1150],
      ['receipt', 'RECEIPT', -300, 850],
      ['return', 'CN-000001', -120, 730],
      ['return', 'CN-000002', -50, 680],
      ['adjustment', 'ADJ', 75, 755],
      ['adjustment', 'ADJ', -100, 655],
    ]);
    assert.equal(st.closing, CUSTOMER.balance);
    assert.deepEqual([st.hasOpeningRow, st.carried, st.showBalanceAfter], [false, 0, true]);
    // The invoices keep 500 + 350 stored, but the balance holds 655: the 195 paid on the account settles
    // the older ZAV-2 first, so what is still owed on them is the balance.
    assert.deepEqual(st.summary, { count: 4, total: 2300, paid: 1050, owed: 655, cnCount: 2, cnTotal: 250, listed: 4 });
    const split = st.rows.find((r) => r.doc === 'CN-000001');
    assert.deepEqual([split.effect, split.refund, split.chip], [-120, 80, 'RETURN']);
    assert.equal(st.rows.find((r) => r.doc === 'ZAV-4').chip, 'REVERSED');
  });

  test('invoices covered by payments on the account show as settled on account, oldest first', () => {
    const CASES = [
      // balance, chips of ZAV-2 and ZAV-3, still owed on the invoices
      [850, ['PENDING', 'PENDING'], 850],
      [350, ['SETTLED ON ACCOUNT', 'PENDING'], 350],
      [349.99, ['SETTLED ON ACCOUNT', 'PENDING'], 349.99],
      [0, ['SETTLED ON ACCOUNT', 'SETTLED ON ACCOUNT'], 0],
    ];
    for (const [balance, chips, owed] of CASES) {
      const st = buildStatement({ ...CUSTOMER, balance }, INVOICES, NOTES);
      assert.deepEqual(
        ['ZAV-2', 'ZAV-3'].map((doc) => st.rows.find((r) => r.doc === doc).chip),
        chips,
        `balance ${balance}`,
      );
      assert.equal(st.summary.owed, owed);
    }
  });

  test('a dated statement opens with what was owed before and still closes at the balance', () => {
    const st = buildStatement(CUSTOMER, INVOICES, NOTES, { invFrom: '2025-02-01' });
    assert.deepEqual([st.openingDate, st.opening, st.hasOpeningRow], ['2025-02-01', 800, true]);
    assert.deepEqual(
      story(st).map(([kind, , effect, after]) => [kind, effect, after]),
      [
        ['invoice', 350, 1150],
        ['receipt', -300, 850],
        ['return', -120, 730],
        ['return', -50, 680],
        ['adjustment', 75, 755],
        ['adjustment', -100, 655],
      ],
    );
    assert.equal(st.closing, CUSTOMER.balance);
  });

  test('February credit of 1000 with 400 paid in February opens March at 600', () => {
    const c = { id: 1, balance: 600, creditAdjustments: [] };
    const inv = [
      {
        id: 9,
        date: at('2024-02-03'),
        totalPayable: 1000,
        tenderedAmount: 400,
        creditAdded: 600,
        originalCreditAdded: 1000,
        status: 'Unpaid / Partial',
        sidePayments: [sp('2024-02-20', 400)],
      },
    ];
    const st = buildStatement(c, inv, [], { invFrom: '2024-03-01' });
    assert.deepEqual([st.opening, st.rows.length, st.closing], [600, 0, 600]);
  });

  test('credit not explained by the records on this device opens the story', () => {
    const st = buildStatement({ ...CUSTOMER, balance: 855 }, INVOICES, NOTES);
    assert.deepEqual([st.carried, st.opening, st.hasOpeningRow, st.closing], [200, 200, true, 855]);
  });

  test('leaving out payments or returns hides the balance column', () => {
    for (const opts of [{ includeAdjustments: false }, { includeCreditNotes: false }, { invTo: '2025-01-31' }]) {
      assert.equal(buildStatement(CUSTOMER, INVOICES, NOTES, opts).showBalanceAfter, false, JSON.stringify(opts));
    }
    const noPay = buildStatement(CUSTOMER, INVOICES, NOTES, { includeAdjustments: false });
    assert.equal(noPay.rows.filter((r) => r.kind === 'receipt' || r.kind === 'adjustment').length, 0);
  });

  test('the last day the balance reached zero', () => {
    const paid = { id: 1, date: at('2025-01-01'), creditAdded: 0, sidePayments: [] };
    assert.equal(lastZeroBalanceDate({ creditAdjustments: [] }, [paid]), paid.date);
    assert.equal(lastZeroBalanceDate({ creditAdjustments: [] }, [{ ...paid, creditAdded: 50 }]), null);
    const cleared = adj('2025-03-01', -50, 'manual_credit_payment');
    assert.equal(lastZeroBalanceDate({ creditAdjustments: [cleared] }, [{ ...paid, creditAdded: 50 }]), cleared.date);
  });
});

describe('the story of one day follows the clock', () => {
  // Local times of 3 January 2027; a payment entered the next day for the 3rd goes after the day's rows.
  const t = (h, m, day = 3) => new Date(2027, 0, day, h, m).toISOString();
  const D = '2027-01-03';
  const day = () => ({
    invoices: [
      {
        id: 1,
        date: t(9, 0),
        totalPayable: 500,
        tenderedAmount: 200,
        creditAdded: 300,
        originalCreditAdded: 500,
        paymentMethod: 'Credit',
        // Entered at the moment of the return: the kind order puts the return first.
        sidePayments: [{ date: D, amount: 200, method: 'Cash', recordedAt: t(10, 0) }],
      },
      {
        id: 2,
        date: t(17, 0),
        totalPayable: 300,
        tenderedAmount: 50,
        creditAdded: 250,
        originalCreditAdded: 300,
        paymentMethod: 'Credit',
        sidePayments: [{ date: D, amount: 50, method: 'Cash', recordedAt: t(17, 0) }],
      },
    ],
    notes: [{ id: 1, date: t(10, 0), totalPayable: 100, settlement: 'Credit', originalInvoiceNumber: 'ZAV-1' }],
    customer: {
      id: 5,
      balance: 350,
      creditAdjustments: [
        adj(D, 50, 'manual_adjustment', { date: t(8, 0) }),
        adj(D, -150, 'manual_credit_payment', { date: t(8, 0, 4) }),
      ],
    },
  });
  for (const zone of ['UTC', 'Asia/Karachi', 'America/Phoenix']) {
    test(`every "Balance After" is one the account had, in ${zone}`, () =>
      inZone(zone, () => {
        const { invoices, notes, customer } = day();
        const st = buildStatement(customer, invoices, notes);
        assert.deepEqual(story(st), [
          ['adjustment', 'ADJ', 50, 50],
          ['invoice', 'ZAV-1', 500, 550],
          ['return', 'CN-000001', -100, 450],
          ['receipt', 'RECEIPT', -200, 250],
          ['invoice', 'ZAV-2', 300, 550],
          ['receipt', 'RECEIPT', -50, 500],
          ['adjustment', 'ADJ', -150, 350],
        ]);
        assert.equal(st.closing, customer.balance);
        assert.ok(
          st.rows.filter((r) => r.day).every((r) => r.day === D),
          'payments keep the day they were for',
        );
      }));
  }

  test('a payment stored with a time is listed under its local day', () =>
    inZone('Asia/Karachi', () => {
      const invoice = { ...day().invoices[0], sidePayments: [{ date: '2027-01-02T21:30:00.000Z', amount: 200 }] };
      const st = buildStatement({ id: 5, balance: 300 }, [invoice], [], { payFrom: D, payTo: D });
      assert.deepEqual(
        st.rows.filter((r) => r.kind === 'receipt').map((r) => [r.day, r.effect]),
        [[D, -200]],
      );
    }));
});
