// The collapsible sidebar: collapsed at load, opened after sign-in.
import { byId } from './dom.js';

export function openSidebar() {
  byId('sidebar')?.classList.remove('collapsed');
  document.body.classList.add('sidebar-open');
}

export function collapseSidebar() {
  byId('sidebar')?.classList.add('collapsed');
  document.body.classList.remove('sidebar-open');
}

export function toggleSidebar() {
  if (byId('sidebar')?.classList.contains('collapsed')) openSidebar();
  else collapseSidebar();
}

export const isSidebarOpen = () => Boolean(byId('sidebar') && !byId('sidebar').classList.contains('collapsed'));
