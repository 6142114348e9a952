// The screen's three tabs; the open one is remembered across reloads.
export const STO_TABS = Object.freeze(['protect', 'archive', 'backup']);
export const STO_TAB_KEY = 'zav_sto_tab';

const valid = (key) => (STO_TABS.includes(key) ? key : 'protect');

/** The tab stored last, "protect" when none valid is stored. */
export function storedTab() {
  try {
    return valid(globalThis.localStorage?.getItem(STO_TAB_KEY));
  } catch {
    return 'protect';
  }
}

/** Opens a tab (an unknown key opens "protect") and stores it. */
export function zavStorageOpen(tabKey) {
  const key = valid(tabKey);
  const view = globalThis.document?.getElementById('view-system-storage');
  if (view) {
    for (const tab of view.querySelectorAll('[data-sto-tab]')) {
      const on = tab.dataset.stoTab === key;
      tab.classList.toggle('active', on);
      tab.setAttribute('aria-selected', String(on));
    }
    for (const pane of view.querySelectorAll('[data-sto-pane]')) pane.hidden = pane.dataset.stoPane !== key;
  }
  try {
    globalThis.localStorage?.setItem(STO_TAB_KEY, key);
  } catch {
    /* the tab just is not remembered */
  }
  return key;
}

/** Opens the tab that holds the element with `id`, if one does. */
export function revealInTab(id) {
  const pane = globalThis.document?.getElementById(id)?.closest?.('[data-sto-pane]');
  if (pane) zavStorageOpen(pane.dataset.stoPane);
}
