// The sidebar brand: business title and slogan.

import { state } from '../../store/state.js';

export const BRAND_TITLE_ID = 'sidebar-brand-title';
export const BRAND_SLOGAN_ID = 'sidebar-brand-slogan';

/** Shows the current business title and slogan in the sidebar. */
export function updateSidebarBrand() {
  if (typeof document === 'undefined') return;
  const title = document.getElementById(BRAND_TITLE_ID);
  if (title) title.textContent = state.currentBusinessTitle;
  const slogan = document.getElementById(BRAND_SLOGAN_ID);
  if (slogan) slogan.textContent = state.currentBusinessSlogan;
}
