// The credit notes a register page shows per invoice: the same count and
// sum whether the page's numbers lie together (one read over their span)
// or apart (one read per invoice), notes of invoices off the page left out.
import 'fake-indexeddb/auto';
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { dbTx } from '../../../app/store/db.js';
import { creditNoteStatus } from '../../../app/registers/invoice-flags.js';
import { freshDb } from '../../support/fresh-db.js';

// Two notes on every third invoice up to 300; one kept with its invoice number as text.
const NOTES = Array.from({ length: 200 }, (_, i) => ({
  id: i + 1,
  originalInvoiceId: 3 * Math.ceil((i + 1) / 2),
  totalPayable: 10 + i,
}));
NOTES.push({ id: 500, originalInvoiceId: '30', totalPayable: 99 });

function expected(ids) {
  return new Map(
    ids.map((id) => {
      const mine = NOTES.filter((n) => n.originalInvoiceId === id);
      return [id, { count: mine.length, sum: mine.reduce((a, n) => a + n.totalPayable, 0) }];
    }),
  );
}

const CASES = [
  ['a page of neighbours', Array.from({ length: 50 }, (_, i) => 80 - i)],
  ['neighbours with a gap at the limit', [...Array.from({ length: 10 }, (_, i) => 40 + i), 84]],
  ['just past the limit', [...Array.from({ length: 10 }, (_, i) => 40 + i), 87]],
  ['numbers far apart', [3, 150, 299, 1000]],
  ['one invoice', [30]],
];

describe('credit notes per invoice of a page', () => {
  before(async () => {
    await freshDb();
    await dbTx('credit_notes', 'readwrite', (s) => NOTES.forEach((n) => s.put(n)));
  });
  for (const [name, ids] of CASES) {
    test(name, async () => {
      assert.deepEqual(await creditNoteStatus(ids), expected(ids));
    });
  }
});
