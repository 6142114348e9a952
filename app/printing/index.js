// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name; zav-bridge.js
// reads the settings and the page of a driver print (printPageMm) here.
import { expose } from '../lib/expose.js';
import { zavBtPrint, zavBtConfigured } from './bt-print.js';
import { printCreditNote } from './credit-note-doc.js';
import { zavApplyFontSettings } from './fonts.js';
import { printInvoice, slimMessage } from './invoice-doc.js';
import { zavPrintNow } from './print-now.js';
import { getPrintSettings, savePrintSettings, applyPrintSettings, resetPrintSettings } from './print-settings.js';
import { printPageMm, signatureDefault } from './print-css.js';
import { zavLoadPrinters, zavPrinterChosen } from './printer-choice.js';
import { renderQRSafe } from './qr.js';
import { printTestPage } from './test-print.js';
import { openWhatsAppLink } from './whatsapp.js';
import { shareInvoiceWhatsApp, shareCreditNoteWhatsApp, shareStatementWhatsApp } from './share.js';

expose({
  zavBtPrint,
  zavBtConfigured,
  printCreditNote,
  printInvoice,
  zavPrintNow,
  getPrintSettings,
  savePrintSettings,
  applyPrintSettings,
  printPageMm,
  zavLoadPrinters,
  zavPrinterChosen,
  renderQRSafe,
  openWhatsAppLink,
  shareInvoiceWhatsApp,
  shareCreditNoteWhatsApp,
  shareStatementWhatsApp,
});

// What other features use of printing.
export {
  zavPrintNow,
  zavPrinterChosen,
  printInvoice,
  slimMessage,
  printCreditNote,
  zavApplyFontSettings,
  getPrintSettings,
  savePrintSettings,
  resetPrintSettings,
  applyPrintSettings,
  zavLoadPrinters,
  printTestPage,
  openWhatsAppLink,
  shareInvoiceWhatsApp,
  shareCreditNoteWhatsApp,
  shareStatementWhatsApp,
  signatureDefault,
};
