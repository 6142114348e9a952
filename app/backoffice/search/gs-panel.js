// The search box of the sidebar and its results panel: typing waits 110 ms,
// the page's lists answer at once and the database's results join when
// they arrive (a newer query drops an older one's); chips, keys, recents.
import { state } from '../../store/state.js';
import { esc } from '../../lib/text.js';
import { byId } from '../../shell/dom.js';
import { allScreens, canAccessView } from '../../shell/views.js';
import { openSidebar } from '../../shell/sidebar.js';
import { CHIPS, groupResults, highlightHtml } from './gs-score.js';
import { QUICK_ACTIONS } from './gs-tables.js';
import { pageResult, actionResult } from './gs-local.js';
import { localSearch, databaseSearch, searchContext, scanNote } from './gs-search.js';
import { runJump } from './gs-jumps.js';
import { refreshAllData } from '../settings/index.js';

export const GS_IDS = Object.freeze({
  holder: 'global-search-holder',
  input: 'global-search-input',
  panel: 'global-search-panel',
  chips: 'gs-chips',
  results: 'gs-results',
  note: 'gs-note',
});
export const GS_WAIT_MS = 110;
export const GS_RECENT_KEY = 'zav_gs_recent';
const NO_RESULTS_HINT = 'Try a customer name, invoice number, product, barcode or a setting.';

const view = {
  query: '',
  tokens: [],
  local: [],
  db: [],
  cut: [],
  chip: 'all',
  showAll: false,
  shown: [],
  selected: -1,
};
let seq = 0;
let timer = null;

/** The recent searches, newest first. */
export function recentSearches(storage = globalThis.localStorage) {
  try {
    const list = JSON.parse(storage?.getItem(GS_RECENT_KEY) || '[]');
    return Array.isArray(list) ? list.filter((q) => typeof q === 'string').slice(0, 3) : [];
  } catch {
    return [];
  }
}

/** Keeps `query` (2 characters or more) first among the last three, without repeats. */
export function rememberSearch(query, storage = globalThis.localStorage) {
  const q = String(query ?? '').trim();
  if (q.length < 2) return recentSearches(storage);
  const list = [q, ...recentSearches(storage).filter((r) => r !== q)].slice(0, 3);
  try {
    storage?.setItem(GS_RECENT_KEY, JSON.stringify(list));
  } catch {
    /* a full storage keeps the old list */
  }
  return list;
}

const isOpen = () => byId(GS_IDS.panel) && !byId(GS_IDS.panel).hidden;

function itemHtml(r, i, tokens) {
  const badge = r.badge ? `<span class="gs-badge gs-badge-${esc(r.tone || 'grey')}">${esc(r.badge)}</span>` : '';
  return (
    `<div class="gs-item${i === view.selected ? ' selected' : ''}" role="option" id="gs-opt-${i}" data-gs-index="${i}" aria-selected="${i === view.selected}">` +
    `<i class="fa-solid ${esc(r.icon || 'fa-circle')} gs-icon" aria-hidden="true"></i>` +
    `<span class="gs-text"><span class="gs-title">${highlightHtml(r.title, tokens)}</span>` +
    `<span class="gs-sub">${highlightHtml(r.subtitle, tokens)}</span></span>${badge}</div>`
  );
}

function groupHtml(title, results, tokens, more) {
  const start = view.shown.length;
  view.shown.push(...results);
  const items = results.map((r, i) => itemHtml(r, start + i, tokens)).join('');
  const showAll =
    more > 0 && !view.showAll ? `<button type="button" class="gs-more" data-gs-show-all="1">Show all</button>` : '';
  return `<div class="gs-group"><div class="gs-group-title">${esc(title)}${showAll}</div>${items}</div>`;
}

function emptyHtml() {
  const recent = recentSearches().map((q) => ({
    kind: 'recent',
    title: q,
    subtitle: 'Recent search',
    icon: 'fa-clock-rotate-left',
    query: q,
  }));
  const pages = allScreens()
    .filter((s) => canAccessView(s.id))
    .slice(0, 8)
    .map((s) => pageResult(s, 0));
  const actions = QUICK_ACTIONS.filter((a) => !a.view || canAccessView(a.view))
    .slice(0, 4)
    .map((a) => actionResult(a, 0));
  return [
    recent.length ? groupHtml('Recent searches', recent, [], 0) : '',
    groupHtml('Pages', pages, [], 0),
    groupHtml('Actions', actions, [], 0),
  ].join('');
}

function chipsHtml() {
  return CHIPS.map(
    ([id, label]) =>
      `<button type="button" class="gs-chip${id === view.chip ? ' active' : ''}" role="tab" aria-selected="${id === view.chip}" data-gs-chip="${id}">${esc(label)}</button>`,
  ).join('');
}

/** Draws the panel for what it holds now. */
function draw() {
  const results = byId(GS_IDS.results);
  if (!results) return;
  view.shown = [];
  byId(GS_IDS.chips).innerHTML = chipsHtml();
  let html;
  if (!view.query.trim()) {
    html = emptyHtml();
  } else {
    const groups = groupResults([...view.local, ...view.db], view.chip, view.showAll);
    html = groups.length
      ? groups.map((g) => groupHtml(g.title, g.results, view.tokens, g.more)).join('')
      : `<div class="gs-empty"><div>No results for “${esc(view.query.trim())}”.</div><div class="gs-hint">${esc(NO_RESULTS_HINT)}</div></div>`;
  }
  if (view.selected >= view.shown.length) view.selected = view.shown.length - 1;
  results.innerHTML = html;
  const note = byId(GS_IDS.note);
  const text = view.query.trim() ? scanNote(view.cut) : '';
  note.textContent = text;
  note.hidden = !text;
}

/** Runs the search for `query` now: the lists at once, the database when it answers. */
export function runSearch(query) {
  clearTimeout(timer);
  timer = null;
  const mine = ++seq;
  view.query = String(query ?? '');
  view.selected = -1;
  view.showAll = false;
  view.db = [];
  if (!state.currentUser) {
    Object.assign(view, { tokens: [], local: [], cut: [] });
    draw();
    return Promise.resolve();
  }
  const ctx = searchContext();
  const local = localSearch(view.query, ctx);
  Object.assign(view, { tokens: local.tokens, local: local.results, cut: local.cut });
  draw();
  if (!view.query.trim()) return Promise.resolve();
  return databaseSearch(view.query, local, ctx)
    .then((db) => {
      if (mine !== seq) return;
      view.db = db.results;
      view.cut = [...local.cut, ...db.cut];
      draw();
    })
    .catch((err) => console.error('Search of the database failed:', err));
}

function openPanel() {
  const panel = byId(GS_IDS.panel);
  if (!panel) return;
  if (panel.hidden) {
    panel.hidden = false;
    byId(GS_IDS.input)?.setAttribute('aria-expanded', 'true');
    runSearch(byId(GS_IDS.input)?.value || '');
    // The shared lists follow writes made since they were read; the search then runs on them.
    if (state.currentUser)
      refreshAllData()
        .then(() => isOpen() && runSearch(byId(GS_IDS.input)?.value || ''))
        .catch((err) => console.warn('Search lists not refreshed:', err));
  }
}

/** Closes the results panel. */
export function closeGlobalSearch() {
  const panel = byId(GS_IDS.panel);
  if (!panel || panel.hidden) return;
  panel.hidden = true;
  byId(GS_IDS.input)?.setAttribute('aria-expanded', 'false');
  clearTimeout(timer);
  seq += 1;
}

/** Opens the sidebar, puts the focus in the box and shows the panel (Ctrl+K). */
export function openGlobalSearch() {
  const input = byId(GS_IDS.input);
  if (!input) return;
  openSidebar();
  input.focus();
  input.select();
  openPanel();
}

function choose(index) {
  const r = view.shown[index];
  if (!r) return;
  const input = byId(GS_IDS.input);
  if (r.kind === 'recent') {
    input.value = r.query;
    input.focus();
    runSearch(r.query);
    return;
  }
  rememberSearch(view.query);
  closeGlobalSearch();
  input?.blur();
  try {
    runJump(r);
  } catch (err) {
    console.error('Search jump failed:', err);
  }
}

function select(index) {
  const n = view.shown.length;
  if (!n) return;
  view.selected = ((index % n) + n) % n;
  for (const el of byId(GS_IDS.results).querySelectorAll('.gs-item')) {
    const on = Number(el.dataset.gsIndex) === view.selected;
    el.classList.toggle('selected', on);
    el.setAttribute('aria-selected', String(on));
    if (on) el.scrollIntoView?.({ block: 'nearest' });
  }
}

function onKeydown(e) {
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    if (timer) runSearch(e.target.value);
    select(view.selected + (e.key === 'ArrowDown' ? 1 : view.selected < 0 ? 0 : -1));
  } else if (e.key === 'Enter') {
    e.preventDefault();
    if (timer) runSearch(e.target.value);
    choose(view.selected >= 0 ? view.selected : 0);
  } else if (e.key === 'Escape') {
    e.preventDefault();
    closeGlobalSearch();
  }
}

function onPanelClick(e) {
  const chip = e.target.closest('[data-gs-chip]');
  if (chip) {
    view.chip = chip.dataset.gsChip;
    view.showAll = false;
    view.selected = -1;
    draw();
  } else if (e.target.closest('[data-gs-show-all]')) {
    view.showAll = true;
    draw();
  } else {
    const item = e.target.closest('[data-gs-index]');
    if (item) choose(Number(item.dataset.gsIndex));
  }
  byId(GS_IDS.input)?.focus();
}

let bound = false;

/** Binds the box, the panel, Ctrl+K / Cmd+K and the click outside, once. */
export function bindGlobalSearch() {
  const input = byId(GS_IDS.input);
  const panel = byId(GS_IDS.panel);
  if (bound || !input || !panel) return;
  bound = true;
  input.addEventListener('input', () => {
    openPanel();
    clearTimeout(timer);
    timer = setTimeout(() => runSearch(input.value), GS_WAIT_MS);
  });
  input.addEventListener('focus', openPanel);
  // On the collapsed rail only the magnifier shows: it opens the box.
  input.closest('.gs-box')?.addEventListener('click', () => {
    if (state.currentUser && document.activeElement !== input) openGlobalSearch();
  });
  input.addEventListener('keydown', onKeydown);
  panel.addEventListener('mousedown', (e) => e.preventDefault()); // the focus stays in the box
  panel.addEventListener('click', onPanelClick);
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || String(e.key).toLowerCase() !== 'k' || !state.currentUser) return;
    e.preventDefault();
    openGlobalSearch();
  });
  document.addEventListener(
    'click',
    (e) => {
      if (isOpen() && !byId(GS_IDS.holder)?.contains(e.target)) closeGlobalSearch();
    },
    true,
  );
}
