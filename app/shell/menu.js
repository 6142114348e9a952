// The sidebar menu, drawn from the screen registry.
import { esc } from '../lib/text.js';
import { byId } from './dom.js';
import { allScreens } from './views.js';

function itemHtml(screen, first) {
  const { id, roles, menu } = screen;
  const badge = menu.badgeId ? `<span id="${esc(menu.badgeId)}" class="menu-badge" hidden>0</span>` : '';
  return (
    `<a href="#" class="menu-item${first ? ' active' : ''}" data-view="${esc(id)}" data-role="${esc(roles)}" title="${esc(menu.label)}">` +
    `<i class="fa-solid ${esc(menu.icon)}" aria-hidden="true"></i><span class="menu-label">${esc(menu.label)}</span>${badge}</a>`
  );
}

/** Fills the sidebar menu with one entry per screen; the first is active. */
export function renderMenu() {
  const nav = byId('sidebar-menu');
  if (!nav) return;
  nav.innerHTML = allScreens()
    .map((s, i) => itemHtml(s, i === 0))
    .join('');
}
