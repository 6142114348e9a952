// The till's day against a real IndexedDB implementation: the expected
// drawer worked by hand from the day's records through the period
// statistics, the counted difference and its sign, who may open, close and
// reopen, every close kept, and what is done after the close (a sale, a
// payment, a return, a reversal) counted on the next day.
import 'fake-indexeddb/auto';
import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { freshDb } from '../../support/fresh-db.js';
import { MemoryStorage } from '../store/memory-storage.js';
import { drawerDifference, differenceWord, expectedDrawer, countTotal } from '../../../app/lib/day-drawer.js';
import { zavOpenDay, zavCashMove, zavCloseDay, zavReopenDay } from '../../../app/backoffice/day-close/day-ops.js';
import { zReportFigures } from '../../../app/backoffice/reports/index.js';
import { zavReverseInvoiceCommit } from '../../../app/registers/invoice-reverse.js';
import { zavCommitSale } from '../../../app/selling/sale-commit.js';
import { zavCommitCreditNote } from '../../../app/selling/credit-note-commit.js';
import { zavRecordInvoicePayment } from '../../../app/registers/invoice-payment.js';

globalThis.localStorage = new MemoryStorage();

const B = 'Main Branch';
const DAY = '2027-01-03';
const NEXT = '2027-01-04';
// A local time on DAY (offset: days after it).
const at = (h, m = 0, offset = 0) => new Date(2027, 0, 3 + offset, h, m);
const OWNER = { id: 1, username: 'owner', role: 'admin' };
const CASHIER = { id: 2, username: 'sara', role: 'cashier' };
const OTHER = { id: 3, username: 'omar', role: 'cashier' };

const TEA = { id: 1, name: 'Tea', piecesPerCarton: 12, stock: 100, batches: [] };
const sale = (id, fields) => ({
  id,
  branch: B,
  paymentMethod: 'Cash',
  customerId: null,
  profit: 0,
  taxAmount: 0,
  creditAdded: 0,
  originalCreditAdded: 0,
  isReversed: false,
  status: 'Paid',
  sidePayments: [],
  items: [{ product: { id: 1, name: 'Tea', piecesPerCarton: 12 }, ctn: 0, pcs: 1 }],
  freePiecesApplied: [],
  ...fields,
});
const put = (store, records) => dbTx(store, 'readwrite', (s) => records.forEach((r) => s.put(structuredClone(r))));
const expectedOn = async (day, session) => expectedDrawer(await zReportFigures(day, day, B), session).expected;

describe('the expected drawer of a day', () => {
  beforeEach(async () => {
    await freshDb();
    state.currentBranch = B;
    await put('products', [TEA]);
  });

  // Each step adds one record of the day; the drawer after it, worked by hand.
  const STEPS = [
    ['opening float 5,000', {}, 5000],
    ['cash sale 1,200', { sales: [sale(1, { date: at(9), totalPayable: 1200, tenderedAmount: 1200 })] }, 6200],
    [
      'credit sale of 800 with 300 paid in cash at the till',
      {
        sales: [
          sale(2, {
            date: at(10),
            paymentMethod: 'Credit',
            customerId: 7,
            totalPayable: 800,
            tenderedAmount: 300,
            tenderedMethod: 'Cash',
            creditAdded: 500,
            originalCreditAdded: 500,
            status: 'Partial',
          }),
        ],
      },
      6500,
    ],
    [
      'cash side payment of 150 on an invoice of three days before',
      {
        sales: [
          sale(3, {
            date: at(10, 0, -3),
            paymentMethod: 'Credit',
            customerId: 7,
            totalPayable: 400,
            tenderedAmount: 150,
            creditAdded: 250,
            originalCreditAdded: 400,
            sidePayments: [{ id: 'p1', date: DAY, amount: 150, method: 'Cash' }],
          }),
        ],
      },
      6650,
    ],
    [
      'directory cash payment of 250',
      {
        customers: [
          {
            id: 7,
            name: 'Ali',
            balance: 500,
            creditAdjustments: [
              { source: 'customer_directory', adjustment: -250, paymentDate: DAY, paymentMethod: 'Cash' },
            ],
          },
        ],
      },
      6900,
    ],
    [
      'cash refund of 100 on a return',
      {
        credit_notes: [
          { id: 1, date: at(12).toISOString(), branch: B, totalPayable: 100, settlement: 'Cash', profit: 10 },
        ],
      },
      6800,
    ],
    ['paid-out of 300', { out: 300 }, 6500],
    ['cash added 200', { in: 200 }, 6700],
    [
      'digital sale of 999: not in the drawer',
      { sales: [sale(4, { date: at(13), paymentMethod: 'Digital', totalPayable: 999, tenderedAmount: 999 })] },
      6700,
    ],
  ];

  test('step by step, as worked by hand; a reversal on the next day leaves the day and books the refund there', async () => {
    const session = { float: 5000, moves: [] };
    for (const [what, { out, in: added, ...records }, expected] of STEPS) {
      for (const [store, list] of Object.entries(records)) {
        await put(
          store,
          list.map((r) => (store === 'sales' ? { ...r, date: r.date.toISOString() } : r)),
        );
      }
      if (out) session.moves.push({ kind: 'out', amount: out });
      if (added) session.moves.push({ kind: 'in', amount: added });
      assert.equal(await expectedOn(DAY, session), expected, what);
    }
    await zavReverseInvoiceCommit(1, { now: at(9, 0, 1), user: 'owner', branch: B, promos: [], products: [] });
    assert.equal(await expectedOn(DAY, session), 6700, 'the day as it was');
    assert.equal(await expectedOn(NEXT, { float: 1000 }), -200, 'the next day hands back the 1,200');
  });
});

test('the difference is counted less expected: over above 0, short below, a stray fraction of a cent none', () => {
  const CASES = [
    [6700, 6700, 0, 'Balanced'],
    [6600, 6700, -100, 'Short'],
    [6699.99, 6700, -0.01, 'Short'],
    [6700.004, 6700, 0, 'Balanced'],
    [6800.5, 6700, 100.5, 'Over'],
  ];
  for (const [counted, expected, d, word] of CASES) {
    assert.equal(drawerDifference(counted, expected), d, `${counted} against ${expected}`);
    assert.equal(differenceWord(drawerDifference(counted, expected)), word);
  }
  assert.equal(
    countTotal([
      [5000, 1],
      [100, 3],
      [0.5, 2],
      [10, -4],
    ]),
    5301,
    'a negative count counts as none',
  );
});

describe('opening, moving cash, closing and reopening a day', () => {
  beforeEach(async () => {
    await freshDb();
    state.currentBranch = B;
    state.currentUser = CASHIER;
    await put('products', [TEA]);
    await put('customers', [{ id: 7, name: 'Ali', balance: 300 }]);
    await put('sales', [
      sale(1, { date: at(9).toISOString(), totalPayable: 1200, tenderedAmount: 1200 }),
      sale(5, {
        date: at(9, 0, -5).toISOString(),
        paymentMethod: 'Credit',
        customerId: 7,
        totalPayable: 300,
        tenderedAmount: 0,
        creditAdded: 300,
        originalCreditAdded: 300,
        status: 'Unpaid / Partial',
      }),
    ]);
  });

  const sessions = () => dbTx('day_sessions', 'readonly', (s) => s.getAll());

  test('one record per till and day; bad amounts and a close by another cashier are refused', async () => {
    assert.equal(await zavCashMove('out', '300', 'Milk', { now: at(7) }), null, 'the float is asked for first');
    assert.equal(await zavOpenDay('-5', { now: at(8) }), null);
    const opened = await zavOpenDay('5000', { now: at(8) });
    assert.deepEqual([opened.day, opened.float, opened.openedBy, opened.status], [DAY, 5000, 'sara', 'open']);
    assert.equal(await zavOpenDay('100', { now: at(8, 5) }), null, 'opened once');
    assert.equal(await zavCashMove('out', '0', 'tea', { now: at(11) }), null, 'an amount above 0');
    assert.equal(await zavCashMove('out', '300', ' ', { now: at(11) }), null, 'a reason');
    await zavCashMove('out', '300', 'Milk for the shop', { now: at(11) });
    state.currentUser = OTHER;
    assert.equal(await zavCloseDay({ counted: '5900', now: at(18) }), null, 'not who opened it');
    state.currentUser = CASHIER;
    assert.equal(await zavCloseDay({ counted: '5800', now: at(18) }), null, 'a difference needs a note');
    const [stored] = await sessions();
    assert.equal(stored.status, 'open');
    assert.equal((await sessions()).length, 1);
  });

  test('a close stores the figures; reopening by an administrator keeps it and the new close beside it', async () => {
    await zavOpenDay('5000', { now: at(8) });
    await zavCashMove('out', '300', 'Milk', { now: at(11) });
    const first = await zavCloseDay({ counted: '5800', note: 'Change given twice', now: at(18) });
    const close = first.closes[0];
    assert.deepEqual(
      [close.float, close.cashOut, close.expected, close.counted, close.difference, close.note, close.by],
      [5000, 300, 5900, 5800, -100, 'Change given twice', 'sara'],
    );
    assert.equal(close.fig.cashDrawer, 1200);
    assert.equal(await zavCashMove('in', '50', 'late change', { now: at(18, 5) }), null, 'a closed day takes no cash');
    assert.equal(await zavReopenDay(DAY, 'recount', { now: at(18, 10) }), null, 'a cashier may not reopen');
    state.currentUser = OWNER;
    assert.equal(await zavReopenDay(DAY, '', { now: at(18, 10) }), null, 'a reason is needed');
    await zavReopenDay(DAY, 'Found 100 under the tray', { now: at(18, 10) });
    const again = await zavCloseDay({
      count: [
        [5000, 1],
        [100, 9],
      ],
      now: at(18, 20),
    });
    assert.equal(again.closes.length, 2, 'both closes kept');
    assert.deepEqual(again.closes[0], close);
    assert.deepEqual([again.closes[1].counted, again.closes[1].difference, again.closes[1].by], [5900, 0, 'owner']);
    assert.deepEqual(
      again.reopenings.map((r) => [r.by, r.reason]),
      [['owner', 'Found 100 under the tray']],
    );
  });

  test('what is done after the close counts on the next day; the closed day keeps its figures', async () => {
    // A till with no cash drawer is never asked for a float.
    await put('settings', [{ id: 1, dayClose: { noCashDrawer: true } }]);
    const moved = await zavCashMove('in', '50', 'Change from the bank', { now: at(8) });
    assert.deepEqual([moved.float, moved.openedBy, moved.moves.length], [0, 'sara', 1]);
    await zavCloseDay({ counted: '1250', now: at(18) });
    const plan = {
      saleRecord: sale(undefined, { date: at(19).toISOString(), totalPayable: 450, tenderedAmount: 450 }),
      stockDeltas: [],
      paymentMethod: 'Cash',
      creditAdded: 0,
      tenderedAmount: 450,
      totalPayable: 450,
    };
    const { saleRecord } = await zavCommitSale(plan, { now: at(19) });
    assert.equal(saleRecord.bookDay, NEXT);
    // The rest of the evening: 100 paid in cash on an old credit invoice, 80
    // refunded in cash on a return, and the day's 1,200 sale reversed.
    await zavRecordInvoicePayment(5, { amount: 100, paymentDate: DAY, method: 'Cash' }, { now: at(19, 10) });
    const note = {
      date: at(19, 20).toISOString(),
      branch: B,
      type: 'INDEPENDENT',
      totalPayable: 80,
      settlement: 'Cash',
    };
    await zavCommitCreditNote({ stockAdds: [], creditReduce: 0 }, note, { now: at(19, 20), who: { branch: B } });
    await zavReverseInvoiceCommit(1, { now: at(19, 30), user: 'sara', branch: B, promos: [], products: [] });

    const day = await zReportFigures(DAY, DAY, B);
    assert.deepEqual([day.cashDrawer, day.totalInvoices, day.cnCount, day.revCount], [1200, 1, 0, 0], 'as closed');
    const next = await zReportFigures(NEXT, NEXT, B);
    assert.deepEqual(
      [next.cashDrawer, next.totalInvoices, next.cnCount, next.revCount],
      [450 + 100 - 80 - 1200, 1, 1, 1],
      'all booked on the next day',
    );
  });
});
