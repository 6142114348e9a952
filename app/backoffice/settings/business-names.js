// Business names: the first one is the title shown when the settings
// record names none.

import { state } from '../../store/state.js';
import { showRedWarning } from '../../shell/confirm.js';
import { zavToast } from '../../shell/toast.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { DEFAULT_BUSINESS_TITLE } from '../../lib/records.js';
import { readNamed, addNamed, deleteNamed, renderNamedList, hasName } from './named-list.js';
import { updateSidebarBrand } from './brand.js';
import { getSettingsRecord } from './settings-record.js';

/** Takes the first business name as the title shown in the sidebar. */
export async function loadBusinessNames() {
  const names = await readNamed('business_names');
  if (names[0] && names[0].name) state.currentBusinessTitle = names[0].name;
  updateSidebarBrand();
  return names;
}

/** The title shown: the settings record's name, else the first business name, else the default. */
export function businessTitleOf(settings, names) {
  if (settings && settings.businessName) return settings.businessName;
  const first = (names || []).find((n) => n && n.name);
  return first ? first.name : DEFAULT_BUSINESS_TITLE;
}

/** Sets the title shown from the stored settings and names (after either changed). */
export async function refreshBusinessTitle() {
  const [settings, names] = await Promise.all([getSettingsRecord(), readNamed('business_names')]);
  state.currentBusinessTitle = businessTitleOf(settings, names);
  updateSidebarBrand();
}

/** Draws the Settings list of business names. */
export async function renderBusinessNamesSettings() {
  const names = await readNamed('business_names');
  renderNamedList(
    document.getElementById('business-names-settings-list'),
    names,
    deleteBusinessName,
    'No business names yet.',
  );
}

/** Adds the business name typed in the Settings view. */
export async function addBusinessName() {
  if (!zavRequireAdmin()) return;
  const input = document.getElementById('new-business-name');
  const typed = input ? input.value.trim() : '';
  if (typed && hasName(await readNamed('business_names'), typed)) {
    zavToast(`⚠️ The business name "${typed}" already exists.`, 'warning');
    return;
  }
  const id = await addNamed('business_names', typed);
  if (id === null) return;
  input.value = '';
  await renderBusinessNamesSettings();
  await refreshBusinessTitle();
}

/** Deletes a business name after the red confirmation. */
export async function deleteBusinessName(id) {
  if (!zavRequireAdmin()) return;
  const ask = showRedWarning;
  const message = '⚠️ DELETE BUSINESS NAME\nThis business name will be removed.\nContinue?';
  const yes = ask ? await ask(message) : globalThis.confirm(message);
  if (!yes) return;
  await deleteNamed('business_names', id);
  await renderBusinessNamesSettings();
  await refreshBusinessTitle();
}
