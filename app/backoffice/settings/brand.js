// The business title and slogan in the sidebar brand, and the title on the
// sign-in card.

import { state } from '../../store/state.js';

const BRAND_TITLE_ID = 'sidebar-brand-title';
const BRAND_SLOGAN_ID = 'sidebar-brand-slogan';
const SIGN_IN_TITLE_ID = 'auth-brand-title';

/** Shows the current business title and slogan in the sidebar, and the title on the sign-in card. */
export function updateSidebarBrand() {
  if (typeof document === 'undefined') return;
  for (const id of [BRAND_TITLE_ID, SIGN_IN_TITLE_ID]) {
    const title = document.getElementById(id);
    if (title) title.textContent = state.currentBusinessTitle;
  }
  const slogan = document.getElementById(BRAND_SLOGAN_ID);
  if (slogan) slogan.textContent = state.currentBusinessSlogan;
}
