// Markup pieces shared by the printed invoice and credit note (the
// "classic-invoice" frame). Every value goes through `esc`. No DOM here.

import { esc } from '../lib/text.js';
import { safeFloat, formatQtyNumber, formatCustomerId, formatMoney } from '../lib/numbers.js';

/** "<symbol> 12.50" like the rest of the application. */
export function moneyText(value, symbol) {
  return formatMoney(value, symbol);
}

// Older records keep only the rate as a fraction.
function taxRatePct(record) {
  return record?.taxRatePct !== undefined && record?.taxRatePct !== null
    ? safeFloat(record.taxRatePct)
    : safeFloat(record?.taxRate) * 100;
}

/** Whether a record's tax was charged: a tax mode and a rate above 0. */
export function taxApplies(record) {
  const mode = record?.taxMode;
  return (mode === 'inclusive' || mode === 'exclusive') && taxRatePct(record) > 0;
}

/** "Tax <group> (2.50%):" */
export function taxLabel(record) {
  const group = record?.taxGroupName ? `${record.taxGroupName} ` : '';
  return `Tax ${group}(${taxRatePct(record).toFixed(2)}%):`;
}

/** The shop's address, phone and tax number lines, each only when set. */
export function shopContactLines(shop) {
  const set = (v) => String(v ?? '').trim();
  return [
    set(shop?.businessAddress),
    set(shop?.businessPhone) && `Phone: ${set(shop.businessPhone)}`,
    set(shop?.businessTaxNumber) && `Tax No: ${set(shop.businessTaxNumber)}`,
  ].filter(Boolean);
}

/**
 * @param {{title:string, slogan:string, contact?:string[], label:string, labelClass?:string, number:string, date:string}} h
 */
export function headerHtml(h) {
  const contact = (h.contact || []).map((line) => `<div class="mc-contact">${esc(line)}</div>`).join('');
  return (
    `<div class="mc-header">
  <div class="mc-brand"><div class="mc-title">${esc(h.title)}</div><div class="mc-subtitle">${esc(h.slogan)}</div>${contact}</div>
  <div class="mc-doc"><div class="mc-doc-label${h.labelClass ? ` ${h.labelClass}` : ''}">${esc(h.label)}</div>` +
    `<div class="mc-doc-number">${esc(h.number)}</div><div class="mc-doc-date">Date: ${esc(h.date)}</div></div>
</div>`
  );
}

/** One meta cell: a heading and [label, value] rows (a null value skips the row). */
export function metaCellHtml(heading, rows) {
  const body = rows
    .filter(([, v]) => v !== null && v !== undefined)
    .map(
      ([label, value]) =>
        `<div class="mc-meta-row">${label ? `<span class="mc-meta-label">${esc(label)}</span> ` : ''}` +
        `<span class="mc-meta-value">${esc(value)}</span></div>`,
    )
    .join('');
  return `<td><div class="mc-meta-head">${heading}</div>${body}</td>`;
}

/** The customer's meta cell under `heading`; the walk-in stand-in shows no ID and no type. */
export function customerCellHtml(heading, customer) {
  const named = !customer.walkIn;
  return metaCellHtml(heading, [
    ['Customer ID:', named ? formatCustomerId(customer.id) : 'N/A'],
    ['Name:', customer.name || 'Walk-in Customer'],
    ['Type:', named && customer.type ? customer.type : null],
    ['Outlet:', customer.outletName || '-'],
    ['Phone:', customer.phone || '-'],
  ]);
}

export function metaTableHtml(left, right) {
  return `<table class="mc-meta-table"><tr>${left}${right}</tr></table>`;
}

/** The carton and piece totals line, with the free pieces when there are any. */
export function summaryLineHtml(totals, given = []) {
  let text = `Total Cartons: ${qty(totals.cartons)} CTN | Total Pieces: ${qty(totals.pieces)} PCS`;
  if (totals.free > 0) text += ` + ${qty(totals.free)} Free PCS`;
  const free = given.length
    ? `<div class="mc-free-given">Free Pieces Given: ${esc(given.map((g) => `+${qty(g.qty)} PCS of ${g.name}`).join(' | '))}</div>`
    : '';
  return `<div class="mc-summary-line"><div>${esc(text)}</div>${free}</div>`;
}

/** Totals rows [label, amount text, extra class]; the last is the grand total. */
export function totalsHtml(rows) {
  return `<div class="mc-totals">${rows
    .map(([label, value, cls], i) => {
      const classes = ['mc-totals-row', i === rows.length - 1 ? 'grand' : '', cls || ''].filter(Boolean).join(' ');
      return `<div class="${classes}"><span>${esc(label)}</span><span>${esc(value)}</span></div>`;
    })
    .join('')}</div>`;
}

/** The footer: the QR block (left out without a support number) and the signature. */
export function footerHtml(qrId, withQr) {
  const qr = withQr
    ? `<div id="${qrId}" class="mc-qr"></div><div class="mc-qr-text">Need assistance? Scan the QR code</div>`
    : '';
  return `<div class="mc-footer">${qr}<div class="mc-sign"><div class="mc-sign-line"></div><div>Authorized Signature</div></div></div>`;
}

/**
 * The line's name on a row of its own. Only receipt rolls show it (and hide
 * the name column), so the figures keep the whole width and never wrap.
 * `notesHtml` is markup already escaped.
 */
export function nameRowHtml(name, notesHtml, cols) {
  return `<tr class="mc-name-row"><td class="mc-desc" colspan="${cols}">${esc(name)}${notesHtml}</td></tr>`;
}

/** Quantity text without trailing zeros. */
export const qty = (v) => formatQtyNumber(v);
