// Every printed document ends here: silently through the host, as a raster
// on a receipt printer, or through the print dialog when neither can.

import { getPrintSettings, applyPrintSettings } from './print-settings.js';
import { zavBtPrint, zavBtConfigured } from './bt-print.js';
import { cleanForPaper } from './paper-clean.js';

const ZAV_PRINT_START_DELAY_MS = 400;
const ZAV_DIALOG_HIDE_MS = 45000;

// The latest print of each container: an earlier print finishing late must
// not hide the container a newer one has just filled and shown.
const latest = new WeakMap();

// While a document is on its way to the printer the page carries
// data-printing: a print dialog pauses the page and drops its clicks.
let printing = 0;

/** Marks a print under way until the returned release is called (once). */
export function holdPrinting() {
  printing += 1;
  document.documentElement.setAttribute('data-printing', '');
  let released = false;
  return () => {
    if (released) return;
    released = true;
    printing -= 1;
    if (printing === 0) document.documentElement.removeAttribute('data-printing');
  };
}

/** Prints the (already filled) print container. */
export function zavPrintNow(container) {
  if (!container) return;
  const release = holdPrinting();
  const mine = Symbol('print');
  latest.set(container, mine);
  const settings = getPrintSettings();
  applyPrintSettings(settings);
  cleanForPaper(container, settings.paperSize);
  container.style.display = 'block';
  container.dataset.paper = settings.paperSize;

  let hidden = false;
  let dialogTimer = null;
  function hide() {
    if (hidden) return;
    hidden = true;
    clearTimeout(dialogTimer);
    window.removeEventListener('afterprint', hide);
    if (latest.get(container) === mine) container.style.display = 'none';
  }
  function dialogPrint() {
    window.addEventListener('afterprint', hide);
    dialogTimer = setTimeout(hide, ZAV_DIALOG_HIDE_MS);
    try {
      window.print();
    } catch (err) {
      console.error('Print dialog failed:', err);
      hide();
    }
  }
  const settle = (run) => {
    Promise.resolve()
      .then(run)
      .then(
        (printed) => (printed ? hide() : dialogPrint()),
        () => dialogPrint(),
      )
      .finally(release);
  };

  setTimeout(() => {
    const b = globalThis.ZAVStorage;
    if (b && typeof b.silentPrint === 'function') settle(() => b.silentPrint());
    else if (b && typeof b.btPrint === 'function' && zavBtConfigured()) settle(() => zavBtPrint(container));
    else {
      dialogPrint();
      release();
    }
  }, ZAV_PRINT_START_DELAY_MS);
}
