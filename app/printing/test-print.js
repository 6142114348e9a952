// The test page of the Print Settings screen: a short document in the
// invoice frame that shows what the current settings do to paper.

import { state } from '../store/state.js';
import { esc, fmtDateTime } from '../lib/text.js';
import { getPrintSettings } from './print-settings.js';
import { headerHtml, metaCellHtml, metaTableHtml, totalsHtml, nameRowHtml, moneyText } from './doc-markup.js';
import { zavPrintNow } from './print-now.js';

const SAMPLE_ROWS = [
  ['Sample Product A', 2, 0, 250, 500],
  ['Sample Product B', 1, 6, 180, 300],
  ['Sample Product C', 0, 12, 15, 180],
];

/** The test document's markup for the given settings. */
function testPageHtml(s, now = new Date()) {
  const money = (v) => moneyText(v, state.currencySymbol);
  const summary = metaCellHtml('PRINT SETTINGS:', [
    ['Paper:', s.paperSize === 'Custom' ? `Custom ${s.customWidth || '?'} x ${s.customHeight || '?'} mm` : s.paperSize],
    ['Orientation:', s.orientation],
    ['Scale:', `${s.scale}%`],
    ['Density:', s.density],
    ['Margins (mm):', `${s.marginTop} / ${s.marginRight} / ${s.marginBottom} / ${s.marginLeft}`],
  ]);
  const shown = metaCellHtml('SHOWN:', [
    ['QR code:', s.showQR ? 'Yes' : 'No'],
    ['Signature:', s.showSignature ? 'Yes' : 'No'],
    ['Borders:', s.showBorders ? s.borderStyle : 'None'],
    ['Page border:', s.showPageBorder ? s.pageBorderStyle : 'None'],
  ]);
  const rows = SAMPLE_ROWS.map(
    ([name, ctn, pcs, price, total]) =>
      `${nameRowHtml(name, '', 5)}<tr><td class="mc-desc">${esc(name)}</td>` +
      `<td class="num">${ctn}</td><td class="num">${pcs}</td><td class="num">${esc(money(price))}</td>` +
      `<td class="num mc-final">${esc(money(total))}</td></tr>`,
  ).join('');
  return (
    `<div class="classic-invoice">
${headerHtml({ title: state.currentBusinessTitle, slogan: state.currentBusinessSlogan, label: 'TEST PRINT', number: '', date: fmtDateTime(now) })}
${metaTableHtml(summary, shown)}
<table class="mc-items-table"><thead><tr><th class="zav-line">Product Description</th><th>CTN</th><th>PCS</th><th>Unit Price</th><th>Amount</th></tr></thead><tbody>${rows}</tbody></table>
${totalsHtml([
  ['Subtotal:', money(980)],
  ['Total To Pay:', money(980)],
])}
<div class="mc-footer"><div id="qrcode" class="mc-qr mc-qr-test">QR</div><div class="mc-qr-text">QR code position</div>` +
    `<div class="mc-sign"><div class="mc-sign-line"></div><div>Authorized Signature</div></div></div>
</div>`
  );
}

/** Fills the print container with the test page and prints it. */
export function printTestPage() {
  const container = document.getElementById('printable-invoice');
  if (!container) return;
  container.innerHTML = testPageHtml(getPrintSettings());
  zavPrintNow(container);
}
