import { test } from 'node:test';
import assert from 'node:assert/strict';
import { classifyToast, splitToastText } from '../../../app/shell/toast.js';

test('messages without a kind are classified, first rule wins', () => {
  const cases = [
    ['✅ Saved', 'success'],
    ['Business settings saved successfully!', 'success'],
    ['⚠️ CREDIT LIMIT EXCEEDED!\nCustomer: Shop 12', 'danger'],
    ['⛔ Access Denied: Your role (cashier) cannot access this.', 'danger'],
    ['Insufficient stock', 'danger'],
    ['Login failed.', 'danger'],
    ['Please confirm that you have saved your backup password in a safe place before continuing.', 'security'],
    ['ZAV ENTERPRISES will not be liable', 'security'],
    ['⚠️ New password cannot be the same as old password.', 'warning'],
    ['Payment overdue', 'warning'],
    ['Invalid username or password.', 'info'],
    ['', 'info'],
  ];
  for (const [text, kind] of cases) assert.equal(classifyToast(text), kind, text);
});

test('a short first line of a longer message becomes the title', () => {
  const cases = [
    ['✅ Saved', 'success', 'Success', '✅ Saved'],
    ['⚠️ CREDIT LIMIT EXCEEDED!\nCustomer: Shop 12', 'danger', 'CREDIT LIMIT EXCEEDED', 'Customer: Shop 12'],
    ['Archive done:\n\nInvoices: 3\nLogs: 4', 'info', 'Archive done', 'Invoices: 3\nLogs: 4'],
    ['OK\nbody', 'info', 'Notification', 'OK\nbody'],
    [`${'x'.repeat(60)}\nrest`, 'warning', 'Warning', `${'x'.repeat(60)}\nrest`],
    ['  one line only  ', 'info', 'Notification', 'one line only'],
  ];
  for (const [text, kind, title, body] of cases) {
    assert.deepEqual(splitToastText(text, kind), { title, body }, text);
  }
});
