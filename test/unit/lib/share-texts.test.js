import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  invoiceShareText,
  creditNoteShareText,
  statementShareText,
  whatsAppUrl,
} from '../../../app/lib/share-texts.js';

const ctx = { title: 'Star Traders', symbol: 'Rs' };
const customer = {
  id: 12,
  name: 'Ali & Sons',
  outletName: 'Main <Bazaar>',
  phone: '03001234567',
  balance: 1250.5,
  totalTrades: 9800,
  creditLimit: 5000,
};
const R = '━━━━━━━━━━━━━━━';

test('the invoice text, byte for byte', () => {
  const inv = {
    id: 42,
    date: '2025-03-04T10:00:00.000Z',
    customerId: 12,
    totalPayable: 2600,
    paymentMethod: 'Credit',
    status: 'Unpaid / Partial',
    items: [
      { product: { name: 'Tea 500g', piecesPerCarton: 12 }, ctn: 2, pcs: 3 },
      { product: { name: 'Soap', piecesPerCarton: 0 }, ctn: 0, pcs: 5 },
    ],
  };
  const expected = [
    '*INVOICE ZAV-42*',
    R,
    '🏪 *Star Traders*',
    '👤 Customer: Ali & Sons (Main <Bazaar>)',
    '📅 Date: 03/04/2025',
    R,
    '1. Tea 500g — 2 CTN + 3 PCS',
    '2. Soap — 5 CTN + 0 PCS',
    R,
    '💰 *Total: Rs 2600.00*',
    '💳 Payment: Credit',
    '📌 Status: Unpaid / Partial',
    R,
    'Thank you for your business! 🙏',
  ].join('\n');
  assert.equal(invoiceShareText(inv, { ...ctx, customer }), expected);
  const walkIn = invoiceShareText({ ...inv, status: undefined, items: [] }, { ...ctx, customer: null });
  assert.match(walkIn, /\n👤 Customer: Walk-in Customer\n/);
  assert.match(walkIn, /\n📌 Status: Paid\n/);
  assert.match(invoiceShareText(inv, { ...ctx, customer: { name: 'Bare' } }), /Customer: Bare\n/);
});

test('the credit note text, byte for byte', () => {
  const cn = {
    id: 7,
    date: '2025-03-05T09:00:00.000Z',
    customerId: 12,
    totalPayable: 310.25,
    settlement: 'Cash',
    originalInvoiceId: 42,
    originalInvoiceNumber: 'ZAV-42',
  };
  assert.equal(
    creditNoteShareText(cn, { ...ctx, customer }),
    [
      '*CREDIT NOTE CN-000007*',
      R,
      '🏪 *Star Traders*',
      '👤 Customer: Ali & Sons (Main <Bazaar>)',
      '📅 Date: 03/05/2025',
      '🔗 Original Invoice: ZAV-42',
      R,
      '↩️ *Reversal Value: -Rs 310.25*',
      '💳 Settlement: Cash',
      R,
      'This is a reversal document. 📋',
    ].join('\n'),
  );
  const bare = creditNoteShareText({ id: 8, date: cn.date, totalPayable: 10 }, { ...ctx, customer: null });
  assert.match(bare, /Walk-in \/ Independent/);
  assert.match(bare, /💳 Settlement: Record Only/);
  assert.doesNotMatch(bare, /Original Invoice/);
});

test('the statement text, byte for byte; the link carries no phone number', () => {
  const text = statementShareText(customer, {
    ...ctx,
    name: customer.name,
    invoiceCount: 3,
    creditNotes: [{ totalPayable: 100 }, { totalPayable: 50.5 }],
    today: new Date(2025, 2, 6),
  });
  assert.equal(
    text,
    [
      '*ACCOUNT STATEMENT*',
      R,
      '🏪 *Star Traders*',
      '👤 Customer: Ali & Sons',
      '🏬 Outlet: Main <Bazaar>',
      '📅 Generated: 03/06/2025',
      R,
      '📊 *Summary:*',
      '• Total Trades: Rs 9800.00',
      '• Total Invoices: 3',
      '• Credit Notes: 2 (-Rs 150.50)',
      R,
      '💰 *Outstanding Balance: Rs 1250.50*',
      '🛡️ Credit Limit: Rs 5000.00',
      R,
      'Please review your account. Thank you! 🙏',
    ].join('\n'),
  );
  const url = new URL(whatsAppUrl(text));
  assert.equal(url.origin + url.pathname, 'https://wa.me/');
  assert.deepEqual([...url.searchParams.keys()], ['text']);
  assert.equal(url.searchParams.get('text'), text);
  assert.doesNotMatch(url.href, new RegExp(customer.phone));
});
