// Puts a printed document into the print container and prints it. The
// customer and the support number are read first (the markup shows both),
// the QR code is drawn once the markup is in place.

import { playSound } from '../shell/sound.js';
import { documentCustomer } from './doc-data.js';
import { loadSupportContact, renderQRSafe } from './qr.js';
import { holdPrinting, zavPrintNow } from './print-now.js';

/**
 * @param {number|string|null} customerId the document's customer
 * @param {(customer: object) => string} markup the document for that customer
 * @param {string} qrSelector where the document wants its QR code
 */
export async function printDocument(customerId, markup, qrSelector) {
  const container = document.getElementById('printable-invoice');
  if (!container) {
    console.error('The print container is missing.');
    return;
  }
  // Held from the start: the caller may move on while the customer loads.
  const release = holdPrinting();
  try {
    const [customer] = await Promise.all([documentCustomer(customerId), loadSupportContact()]);
    container.innerHTML = markup(customer);
    const qr = container.querySelector(qrSelector);
    if (qr) renderQRSafe(qr);
    playSound('print');
    zavPrintNow(container);
  } finally {
    release();
  }
}
