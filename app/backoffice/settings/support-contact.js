// The support number behind the QR code of printed invoices and credit
// notes: customers scan it to open a WhatsApp chat with that number.

import { zavAlert } from '../../shell/toast.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { updateSettingsRecord } from './settings-record.js';

export const SUPPORT_CONTACT_FIELD = 'setting-support-contact';

// A full international number has 8 to 15 digits (country code included).
const MIN_DIGITS = 8;
const MAX_DIGITS = 15;

const SUPPORT_MSG = Object.freeze({
  invalid: '⚠️ Please enter the WhatsApp number with its country code, e.g. +92 300 1234567 (8 to 15 digits).',
  saved: '✅ Support contact saved. Printed documents will carry its QR code.',
  cleared: 'Support contact cleared. Printed documents will carry no QR code.',
});

/**
 * The number as it is kept (trimmed), or null when it cannot be a full
 * international number: only digits, blanks, "+", "-", "(", ")" and dots;
 * 8 to 15 digits starting with the country code (a leading 0 is a local or
 * dialling prefix, which the chat link does not take). An empty text is kept
 * as empty (no QR code).
 */
export function normalizeSupportContact(text) {
  const value = String(text ?? '').trim();
  if (value === '') return '';
  if (!/^\+?[\d\s().-]+$/.test(value)) return null;
  const digits = value.replace(/\D+/g, '');
  if (digits.startsWith('0')) return null;
  return digits.length >= MIN_DIGITS && digits.length <= MAX_DIGITS ? value : null;
}

/** Saves the support number typed in the Settings view. */
export async function saveSupportContact() {
  if (!zavRequireAdmin()) return false;
  const field = document.getElementById(SUPPORT_CONTACT_FIELD);
  const value = normalizeSupportContact(field ? field.value : '');
  if (value === null) {
    zavAlert(SUPPORT_MSG.invalid);
    return false;
  }
  await updateSettingsRecord((rec) => {
    rec.supportContact = value;
  });
  if (field) field.value = value;
  zavAlert(value ? SUPPORT_MSG.saved : SUPPORT_MSG.cleared);
  return true;
}
