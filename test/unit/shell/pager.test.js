import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pagerButtons, renderPagedTable } from '../../../app/shell/pager.js';
import { UI_PAGE_SIZE } from '../../../app/store/state.js';

test('pager buttons: a window of five pages, edges disabled', () => {
  const shape = (page, total) =>
    pagerButtons(page, total)
      .map(([label, target, disabled, current]) => `${label}${current ? '*' : ''}${disabled ? '-' : ''}>${target}`)
      .join(' ');
  assert.equal(shape(1, 10), 'First->1 Prev->0 1*>1 2>2 3>3 Next>2 Last>10');
  assert.equal(shape(5, 10), 'First>1 Prev>4 3>3 4>4 5*>5 6>6 7>7 Next>6 Last>10');
  assert.equal(shape(10, 10), 'First>1 Prev>9 8>8 9>9 10*>10 Next->11 Last->10');
  assert.equal(shape(2, 2), 'First>1 Prev>1 1>1 2*>2 Next->3 Last->2');
});

test('a paged table brings the asked page within the pages there are', () => {
  const rows = Array.from({ length: UI_PAGE_SIZE * 2 + 50 }, (_, i) => i); // 3 pages
  const ROWS = [
    [rows, 3, 3],
    [rows, 4, 3],
    [rows, 99, 3],
    [rows, 0, 1],
    [rows.slice(0, UI_PAGE_SIZE), 2, 1],
    [[], 2, 1],
  ];
  for (const [list, asked, drawn] of ROWS) {
    const page = renderPagedTable({ table: 't', pager: 'p', rows: list, page: asked, rowHtml: String, cols: 1 });
    assert.equal(page, drawn, `${list.length} rows, page ${asked}`);
  }
});
