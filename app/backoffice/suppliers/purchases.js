// A supplier's purchase history: the restock ("ADJUST_ADD...") entries of
// the stock log that name it, matched by name, newest first, with a summary.

import { state } from '../../store/state.js';
import { zavCountLogsRange, zavLoadLogsRange } from '../../store/db-read.js';
import { ZAV_LOGS_MAX_RANGE } from '../../store/slim.js';
import { esc, fmtDate, fmtDateTime, moneyHtml, nameText } from '../../lib/text.js';
import { formatCtnPcs, safeFloat } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { purchaseSummary, perCartonByName, tooWideRowText, tooWideMessage } from '../inventory/index.js';

const IDS = Object.freeze({ from: 'sp-from', to: 'sp-to', body: 'sp-rows', summary: 'sp-summary' });

/** The supplier's restock entries among `logs`, newest first. */
function supplierPurchases(logs, name) {
  return (logs || [])
    .filter((l) => l && l.supplier === name && String(l.type || '').startsWith('ADJUST_ADD'))
    .sort((a, b) => String(b.date).localeCompare(String(a.date)));
}

const findSupplier = (id) => (state.suppliersList || []).find((s) => Number(s.id) === Number(id)) || null;

/** Redraws the history of supplier `id` for the dialog's dates. */
export async function renderSupplierPurchases(id) {
  const s = findSupplier(id);
  const body = byId(IDS.body);
  const summary = byId(IDS.summary);
  if (!s || !body) return;
  const from = byId(IDS.from)?.value || '';
  const to = byId(IDS.to)?.value || '';
  let count = 0;
  try {
    count = await zavCountLogsRange(from, to);
  } catch (err) {
    console.warn('Stock log count failed:', err);
  }
  if (count > ZAV_LOGS_MAX_RANGE) {
    playSound('error');
    body.innerHTML = `<tr><td colspan="4" class="bo-empty">${esc(tooWideRowText(count))}</td></tr>`;
    if (summary) summary.innerHTML = '';
    say(tooWideMessage(count));
    return;
  }
  const list = supplierPurchases(await zavLoadLogsRange(from, to), s.name);
  const perCarton = perCartonByName(state.productsList);
  const sym = state.currencySymbol;
  body.innerHTML = list.length
    ? list
        .map(
          (l) =>
            `<tr><td>${esc(fmtDateTime(l.date))}</td><td>${esc(nameText(l.product))}</td>` +
            `<td>${esc(formatCtnPcs(Math.abs(safeFloat(l.qtyChange)), perCarton(l.product)))}</td><td>${moneyHtml(l.cost, sym)}</td></tr>`,
        )
        .join('')
    : '<tr><td colspan="4" class="bo-empty">No purchases found</td></tr>';
  const sum = purchaseSummary(list, perCarton);
  if (summary) {
    summary.innerHTML =
      `<h4>📊 Purchase Summary</h4>` +
      sum.lines
        .map((l) => `<div>${esc(nameText(l.name))}: ${esc(l.text)} | Cost: ${moneyHtml(l.cost, sym)}</div>`)
        .join('') +
      `<div><strong>Grand Total: ${esc(sum.totalText)} | Total Cost: ${moneyHtml(sum.cost, sym)}</strong></div>` +
      `<div>Period: ${esc(from ? fmtDate(from) : 'All Time')}${to ? ` to ${esc(fmtDate(to))}` : ''}</div>`;
  }
}

/** Opens the "Purchase History" dialog of supplier `id`. */
export async function viewSupplierPurchases(id) {
  await refreshAllData();
  const s = findSupplier(id);
  if (!s) return say('Supplier not found.');
  openModal(`<div class="bo-form" id="supplier-purchases"><h3>📦 Purchase History: ${esc(nameText(s.name))}</h3>
  <div class="bo-filters"><label>From <input type="date" id="${IDS.from}"></label><label>To <input type="date" id="${IDS.to}"></label>
  <button type="button" class="btn" id="sp-filter">Filter</button><button type="button" class="btn btn-secondary" id="sp-reset">Reset</button></div>
  <div class="bo-table-wrap"><table class="bo-table" id="table-supplier-purchases"><thead><tr><th>Date</th><th>Product</th><th>Qty (CTN + PCS)</th><th>Cost (${esc(state.currencySymbol)})</th></tr></thead>
  <tbody id="${IDS.body}"></tbody></table></div><div id="${IDS.summary}"></div>
  <div class="bo-form-actions"><button type="button" class="btn" id="sp-close">Close</button></div></div>`);
  const redraw = () => renderSupplierPurchases(id).catch((err) => console.error('Purchase history failed:', err));
  byId('sp-filter')?.addEventListener('click', redraw);
  byId('sp-reset')?.addEventListener('click', () => {
    byId(IDS.from).value = '';
    byId(IDS.to).value = '';
    redraw();
  });
  byId('sp-close')?.addEventListener('click', () => closeModal());
  await renderSupplierPurchases(id);
}
