// The QR code on printed documents: a WhatsApp chat link to the support
// contact. The number is the settings record's `supportContact`; without one
// the documents carry no QR block.

import { dbTx } from '../store/db.js';

const ZAV_QR_SIZE = 70;

let supportContact = '';

/** Digits of the support number as the chat link wants them ("+92 300-1" -> "923001"). */
function supportDigits(contact) {
  return String(contact ?? '').replace(/\D+/g, '');
}

/** The chat link the QR code holds, or '' without a number. */
export function supportChatUrl(contact = supportContact) {
  const digits = supportDigits(contact);
  return digits ? `https://wa.me/${digits}` : '';
}

/** Re-reads the support contact from the settings record (kept when the read fails). */
export async function loadSupportContact() {
  try {
    const rec = await dbTx('settings', 'readonly', (s) => s.get(1));
    supportContact = rec && rec.supportContact ? String(rec.supportContact) : '';
  } catch (err) {
    console.error('Support contact not read:', err);
  }
  return supportContact;
}

/** Whether documents have a number to put in their QR block. */
export const hasSupportContact = () => supportChatUrl() !== '';

/** Draws the QR code into `element`; a failure only logs, the document prints without it. */
export function renderQRSafe(element) {
  try {
    if (!element) return;
    const text = supportChatUrl();
    if (!text) throw new Error('no support contact is set');
    const QR = globalThis.QRCode;
    if (typeof QR !== 'function') throw new Error('the QR library is not loaded');
    element.innerHTML = '';
    // eslint-disable-next-line no-new -- the library draws in its constructor
    new QR(element, {
      text,
      width: ZAV_QR_SIZE,
      height: ZAV_QR_SIZE,
      colorDark: '#000000',
      colorLight: '#ffffff',
      correctLevel: QR.CorrectLevel ? QR.CorrectLevel.M : undefined,
    });
  } catch (err) {
    console.warn('QR code generation failed:', err);
  }
}
