// Branch locations: the header's branch selector and the Settings list.

import { state } from '../../store/state.js';
import { emit, EVENTS } from '../../lib/events.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { DEFAULT_BRANCH } from '../../lib/records.js';
import { readNamed, addNamed, deleteNamed, renderNamedList } from './named-list.js';

const BRANCH_SELECT_ID = 'branch-selector';

function showBranch() {
  const shown = document.getElementById('current-branch-display');
  if (shown) shown.textContent = state.currentBranch;
}

// The branch the user picked in the selector; it stays current while it
// exists, also when the list is redrawn after an edit in Settings.
let chosenBranch = null;

/** The branch that is current: the chosen one while it exists, else the first, else "Main Branch". */
export function pickBranch(branches, chosen) {
  const names = (branches || []).map((b) => b && b.name).filter(Boolean);
  if (chosen && names.includes(chosen)) return chosen;
  return names[0] || DEFAULT_BRANCH;
}

function onBranchChange(ev) {
  chosenBranch = ev.target.value || null;
  state.currentBranch = ev.target.value || DEFAULT_BRANCH;
  showBranch();
  emit(EVENTS.branchChanged, state.currentBranch);
}

/** Fills the branch selector; the current branch is the one chosen earlier while it exists, else the first. */
export async function loadBranches() {
  const branches = await readNamed('branches');
  const select = typeof document !== 'undefined' ? document.getElementById(BRANCH_SELECT_ID) : null;
  if (select) {
    select.replaceChildren(
      ...branches.map((b) => {
        const opt = document.createElement('option');
        opt.value = b.name;
        opt.textContent = b.name;
        return opt;
      }),
    );
    select.onchange = onBranchChange;
  }
  state.currentBranch = pickBranch(branches, chosenBranch);
  if (select && select.value !== state.currentBranch) select.value = state.currentBranch;
  if (typeof document !== 'undefined') showBranch();
  return branches;
}

/** Draws the Settings list of branches. */
export async function renderBranchesSettings() {
  const branches = await readNamed('branches');
  renderNamedList(
    document.getElementById('branches-settings-list'),
    branches,
    deleteBranchLocation,
    'No branches yet.',
  );
}

/** Adds the branch typed in the Settings view. */
export async function addBranchLocation() {
  if (!zavRequireAdmin()) return;
  const input = document.getElementById('new-branch-name');
  const id = await addNamed('branches', input && input.value);
  if (id === null) return;
  input.value = '';
  await renderBranchesSettings();
  await loadBranches();
}

/** Deletes a branch after the plain confirmation. */
export async function deleteBranchLocation(id) {
  if (!zavRequireAdmin()) return;
  if (!globalThis.confirm('Delete this branch location?')) return;
  await deleteNamed('branches', id);
  await renderBranchesSettings();
  await loadBranches();
}
