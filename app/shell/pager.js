// The pager under every paged table. Its buttons call the table's page
// function (goToInvoicePage, goToProductsPage, ...) with their page number.
import { UI_PAGE_SIZE } from '../store/state.js';
import { byId } from './dom.js';

/** The page buttons to draw: [label, page, disabled, current]. */
export function pagerButtons(page, totalPages) {
  const buttons = [
    ['First', 1, page <= 1, false],
    ['Prev', page - 1, page <= 1, false],
  ];
  for (let n = Math.max(1, page - 2); n <= Math.min(totalPages, page + 2); n += 1) {
    buttons.push([String(n), n, false, n === page]);
  }
  buttons.push(['Next', page + 1, page >= totalPages, false], ['Last', totalPages, page >= totalPages, false]);
  return buttons;
}

/** Draws the pager into `containerId`; a button calls `onPage(page number)`. */
export function renderPaginationControls(containerId, page, totalPages, totalRecords, onPage) {
  const box = byId(containerId);
  if (!box) return;
  // A count still coming in for an older page must not draw over this one.
  box.dataset.countSeq = String((Number(box.dataset.countSeq) || 0) + 1);
  box.removeAttribute('aria-busy');
  box.replaceChildren();
  box.classList.add('pagination-controls');
  const info = document.createElement('span');
  info.className = 'pager-info';
  const records = `${totalRecords} record(s)`;
  if (!(totalPages > 1)) {
    info.textContent = records;
    box.append(info);
    return;
  }
  info.textContent = `Page ${page} of ${totalPages} | ${records}`;
  box.append(info);
  for (const [label, target, disabled, current] of pagerButtons(page, totalPages)) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'pager-btn' + (current ? ' active' : '');
    b.textContent = label;
    b.disabled = disabled;
    if (current) b.setAttribute('aria-current', 'page');
    b.addEventListener('click', () => onPage(target));
    box.append(b);
  }
}

/**
 * A page shown before its records are counted: "Page N | counting matches..."
 * now, the pager once `counting` resolves to {total, totalPages}; a count
 * that comes in after a newer draw of the same pager is never drawn.
 * @param {string} containerId
 * @param {number} page
 * @param {Promise<{total:number, totalPages:number}|null>} counting
 * @param {(page:number) => any} onPage
 * @returns {Promise<boolean>} whether the pager was drawn from the count
 */
export function renderCountingPager(containerId, page, counting, onPage) {
  const box = byId(containerId);
  if (!box) return Promise.resolve(false);
  const mark = String((Number(box.dataset.countSeq) || 0) + 1);
  box.dataset.countSeq = mark;
  box.setAttribute('aria-busy', 'true');
  const info = document.createElement('span');
  info.className = 'pager-info';
  info.textContent = `Page ${page} | counting matches...`;
  box.replaceChildren(info);
  return Promise.resolve(counting).then((final) => {
    if (box.dataset.countSeq !== mark) return false;
    box.removeAttribute('aria-busy');
    if (!final) return false;
    renderPaginationControls(containerId, page, final.totalPages, final.total, onPage);
    return true;
  });
}

// The rows each kept table drew last, by their markup.
const drawnRows = new WeakMap();

/**
 * Puts rows of `htmls` into `body`, taking the row drawn last time for
 * the same markup: a keystroke that keeps most matches parses and lays
 * out only the rows that changed, and one that keeps them all touches
 * nothing. Only for rows whose markup says all they show (no inputs).
 */
function keepRows(body, htmls) {
  const before = drawnRows.get(body) || new Map();
  const now = new Map();
  const fresh = htmls.filter((html) => !before.has(html));
  const made = document.createElement('tbody');
  made.innerHTML = fresh.join('');
  const newRows = [...made.children];
  const rows = htmls.map((html) => {
    let tr = before.get(html);
    if (tr)
      before.delete(html); // the same markup twice gets two rows
    else tr = newRows.shift();
    now.set(html, tr);
    return tr;
  });
  drawnRows.set(body, now);
  const same = rows.length === body.children.length && rows.every((tr, i) => body.children[i] === tr);
  if (!same) body.replaceChildren(...rows);
}

/**
 * Draws one page of `rows` into the table's body (or the `empty` line when
 * there are none) and the pager under it; returns the page drawn, brought
 * within the pages there are. With `keep`, rows of unchanged markup stay
 * in the page as they are (see keepRows).
 */
export function renderPagedTable({ table, pager, rows, page, rowHtml, cols, empty, onPage, keep = false }) {
  const pages = Math.max(1, Math.ceil(rows.length / UI_PAGE_SIZE));
  const current = Math.min(Math.max(1, page), pages);
  const shown = rows.slice((current - 1) * UI_PAGE_SIZE, current * UI_PAGE_SIZE);
  const body = byId(table)?.querySelector('tbody');
  if (body) {
    const htmls = shown.length ? shown.map(rowHtml) : [`<tr><td colspan="${cols}" class="bo-empty">${empty}</td></tr>`];
    if (keep) keepRows(body, htmls);
    else {
      drawnRows.delete(body);
      body.innerHTML = htmls.join('');
    }
  }
  renderPaginationControls(pager, current, pages, rows.length, onPage);
  return current;
}
