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

/** Rows a kept table draws at first; more come as the user scrolls near the last. */
export const ROW_WINDOW = 50;

// Each kept table's rows by markup, the page's markup and how much of it is drawn.
const kept = new WeakMap();

// The rows for `htmls`: the one drawn last for the same markup where there is
// one, else parsed (all new ones in one go).
function rowsFor(entry, htmls) {
  const taken = new Map();
  const rows = htmls.map((html) => {
    const used = taken.get(html) || 0;
    taken.set(html, used + 1);
    return entry.byHtml.get(html)?.[used] || null;
  });
  const missing = htmls.filter((_, i) => !rows[i]);
  if (missing.length) {
    const made = document.createElement('tbody');
    made.innerHTML = missing.join('');
    const parsed = [...made.children];
    rows.forEach((tr, i) => {
      if (!tr) rows[i] = parsed.shift();
    });
  }
  const byHtml = new Map();
  htmls.forEach((html, i) => byHtml.set(html, [...(byHtml.get(html) || []), rows[i]]));
  entry.byHtml = byHtml;
  return rows;
}

function place(body, entry) {
  const rows = rowsFor(entry, entry.htmls.slice(0, entry.shown));
  const same = rows.length === body.children.length && rows.every((tr, i) => body.children[i] === tr);
  if (!same) body.replaceChildren(...rows);
  body.dataset.rowsShown = entry.shown >= entry.htmls.length ? 'all' : String(entry.shown);
  if (entry.shown >= entry.htmls.length) return;
  entry.watch = new IntersectionObserver(
    (seen) => {
      if (!seen.some((e) => e.isIntersecting) || kept.get(body) !== entry) return;
      entry.watch.disconnect();
      entry.shown += ROW_WINDOW;
      place(body, entry);
    },
    { rootMargin: '0px 0px 800px 0px' },
  );
  entry.watch.observe(rows[rows.length - 1]);
}

/**
 * Puts the rows of `htmls` into `body`: the first ROW_WINDOW now, the
 * rest as the user scrolls down, each taken from the last draw when its
 * markup is the same. A keystroke that keeps most matches parses and lays
 * out only what changed and is in view; one that keeps them all touches
 * nothing. Only for rows whose markup says all they show (no inputs).
 */
function keepRows(body, htmls, reuse = true) {
  const before = kept.get(body);
  before?.watch?.disconnect();
  const all = typeof IntersectionObserver !== 'function';
  const byHtml = (reuse && before?.byHtml) || new Map();
  const entry = { byHtml, htmls, shown: all ? htmls.length : ROW_WINDOW, watch: null };
  kept.set(body, entry);
  place(body, entry);
}

/** Draws every row of the table's page now, also those waiting for the user to scroll near them. */
export function showAllRows(tableId) {
  const body = byId(tableId)?.querySelector('tbody');
  const entry = body && kept.get(body);
  if (!entry || entry.shown >= entry.htmls.length) return;
  entry.watch?.disconnect();
  entry.shown = entry.htmls.length;
  place(body, entry);
}

/**
 * Draws one page of `rows` into the table's body (or the `empty` line when
 * there are none) and the pager under it; returns the page drawn, brought
 * within the pages there are. With `keep`, rows of unchanged markup stay
 * in the page as they are, and rows far below the view wait until the user
 * scrolls near them (see keepRows). With `windowed` only the waiting: rows
 * holding controls are made afresh on every draw, since what a control
 * shows may no longer be what its markup says.
 */
export function renderPagedTable({
  table,
  pager,
  rows,
  page,
  rowHtml,
  cols,
  empty,
  onPage,
  keep = false,
  windowed = false,
}) {
  const pages = Math.max(1, Math.ceil(rows.length / UI_PAGE_SIZE));
  const current = Math.min(Math.max(1, page), pages);
  const shown = rows.slice((current - 1) * UI_PAGE_SIZE, current * UI_PAGE_SIZE);
  const body = byId(table)?.querySelector('tbody');
  if (body) {
    const htmls = shown.length ? shown.map(rowHtml) : [`<tr><td colspan="${cols}" class="bo-empty">${empty}</td></tr>`];
    if (keep || windowed) keepRows(body, htmls, keep);
    else {
      kept.get(body)?.watch?.disconnect();
      kept.delete(body);
      body.innerHTML = htmls.join('');
    }
  }
  renderPaginationControls(pager, current, pages, rows.length, onPage);
  return current;
}
