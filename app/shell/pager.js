// The pager under every paged table. Buttons call the named page handler
// (goToInvoicePage, goToProductsPage, ...) with their page number.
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

export function renderPaginationControls(containerId, page, totalPages, totalRecords, handlerName) {
  const box = byId(containerId);
  if (!box) return;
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
    b.addEventListener('click', () => {
      const handler = globalThis[handlerName];
      if (typeof handler === 'function') handler(target);
    });
    box.append(b);
  }
}
