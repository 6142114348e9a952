// The offers list: newest first, paged, one row per promotion with its
// condition, reward, validity and status chip.
import { state } from '../../store/state.js';
import { findProduct } from '../../store/promotions.js';
import { esc, nameText } from '../../lib/text.js';
import { renderPagedTable } from '../../shell/pager.js';
import { refreshAllData } from '../settings/index.js';
import { ltoTypeText, ltoConditionText, ltoRewardText, ltoValidityText, ltoStatusOf } from './lto-text.js';

export const LTO_IDS = Object.freeze({ table: 'table-lto', pager: 'lto-pagination-controls' });
const COLS = 7;
let page = 1;

function rowHtml(p) {
  const id = Number(p.id);
  const product = findProduct(p.productId, state.productsList);
  const status = ltoStatusOf(p);
  return `<tr data-lto-id="${id}"><td><b>${esc(product ? nameText(product.name) : 'Unknown')}</b></td>
    <td>${esc(ltoTypeText(p))}</td><td>${esc(ltoConditionText(p))}</td><td>${esc(ltoRewardText(p))}</td>
    <td>${esc(ltoValidityText(p))}</td><td><span class="lto-chip lto-chip-${status.tone}">${esc(status.text)}</span></td>
    <td class="bo-actions"><button type="button" class="icon-btn" data-lto-act="edit" data-id="${id}" title="Edit" aria-label="Edit"><i class="fa-solid fa-pen"></i></button>
    <button type="button" class="icon-btn bo-danger" data-lto-act="delete" data-id="${id}" title="Delete" aria-label="Delete"><i class="fa-solid fa-trash"></i></button></td></tr>`;
}

/** Refreshes the shared lists and draws the offers, newest (highest key) first. */
export async function renderLTO() {
  await refreshAllData();
  const rows = (state.ltoPromos || []).filter(Boolean).sort((a, b) => Number(b.id) - Number(a.id));
  page = renderPagedTable({
    table: LTO_IDS.table,
    pager: LTO_IDS.pager,
    rows,
    page,
    rowHtml,
    cols: COLS,
    empty: 'No promos created yet',
    onPage: goToLTOPage,
  });
}

/** Shows page `n` of the offers. */
export function goToLTOPage(n) {
  page = Math.max(1, Math.floor(Number(n) || 1));
  return renderLTO();
}
