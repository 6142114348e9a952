// The Tax Settings screen: the mode, the walk-in group, the groups with
// their rates and the customers of each. While the tax module is off it
// shows only the notice panel.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { isTaxEnabled } from '../../store/tax.js';
import { esc, nameText } from '../../lib/text.js';
import { byId, say } from '../../shell/dom.js';
import { activeView } from '../../shell/views.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { showRedWarning } from '../../shell/confirm.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { loadTaxConfig, saveTaxConfig, refreshAllData } from '../settings/index.js';
import { zavApplyTaxSwitch } from '../../selling/index.js';
import {
  GROUP_IN_USE,
  assignmentChanges,
  customerMatches,
  customersInGroup,
  groupInUse,
  savedGroups,
} from './tax-groups.js';

const MODE_TEXT = {
  inclusive:
    'Including Tax: Desired price is treated as final tax-inclusive Total To Pay. Discounts are adjusted so Total To Pay remains exactly at desired price.',
  exclusive: 'Excluding Tax: Tax is added after desired price. Total To Pay = desired price + tax.',
};
const OFF_PANEL = `<div class="tax-soon"><span class="tax-soon-badge">COMING SOON</span>
  <h3>Beyond Billing. Smarter Tax Management.</h3>
  <p>A dedicated tax management experience is in development for a future ZAV POS release.</p>
  <ul class="tax-soon-list">
    <li><b>Tax Calculations</b><span>Tax worked out clearly on each bill.</span></li>
    <li><b>Tax Reporting</b><span>Summaries of tax by period.</span></li>
    <li><b>Tax Records</b><span>Past tax details kept in one place.</span></li>
  </ul></div>`;

const config = () => state.taxConfig || { taxMode: 'disabled', taxGroups: [], walkInTaxGroupId: null };
const groups = () => (Array.isArray(config().taxGroups) ? config().taxGroups : []);
const groupById = (id) => groups().find((g) => String(g.id) === String(id));
const groupText = (g) => `${nameText(g.name)} (${g.rate}%)`;

/** The line under the mode select. */
export function updateTaxModeDescription(mode) {
  const el = byId('tax-mode-desc');
  if (el) el.textContent = MODE_TEXT[mode] || 'Tax is disabled. Existing discount behavior remains unchanged.';
}

/** Draws the screen from the saved configuration. */
export async function renderTaxSettings() {
  const box = byId('tax-settings-body');
  if (!box) return;
  zavApplyTaxSwitch();
  if (!isTaxEnabled()) {
    box.innerHTML = OFF_PANEL;
    return;
  }
  await loadTaxConfig();
  await refreshAllData();
  const cfg = config();
  const customers = state.customersList || [];
  const mode = ['inclusive', 'exclusive'].includes(cfg.taxMode) ? cfg.taxMode : 'disabled';
  const walkIn = groups()
    .map(
      (g) =>
        `<option value="${esc(g.id)}" ${String(g.id) === String(cfg.walkInTaxGroupId) ? 'selected' : ''}>${esc(groupText(g))}</option>`,
    )
    .join('');
  const rows = groups().length
    ? groups()
        .map(
          (g) => `<tr data-tax-group="${esc(g.id)}"><td>${esc(nameText(g.name))}</td><td>${esc(g.rate)}%</td>
        <td>${customersInGroup(g.id, customers).length} customer(s)</td>
        <td class="bo-actions"><button type="button" class="btn btn-secondary" data-tax-act="assign" data-id="${esc(g.id)}">Assign</button>
        <button type="button" class="icon-btn" data-tax-act="edit" data-id="${esc(g.id)}" title="Edit" aria-label="Edit ${esc(g.name)}"><i class="fa-solid fa-pen"></i></button>
        <button type="button" class="icon-btn" data-tax-act="delete" data-id="${esc(g.id)}" title="Delete" aria-label="Delete ${esc(g.name)}"><i class="fa-solid fa-trash"></i></button></td></tr>`,
        )
        .join('')
    : '<tr><td colspan="4" class="bo-empty">No tax groups created yet.</td></tr>';
  box.innerHTML = `<div class="tax-controls">
    <div class="bo-field"><label for="tax-mode-select">Tax Mode</label>
      <select id="tax-mode-select"><option value="disabled">Disable Tax</option><option value="inclusive">Including Tax</option><option value="exclusive">Excluding Tax</option></select>
      <p id="tax-mode-desc" class="tax-desc"></p></div>
    <div class="bo-field"><label for="tax-walkin-select">Walk-in Customer Tax Group</label>
      <select id="tax-walkin-select"><option value="">No Tax For Walk-in</option>${walkIn}</select></div>
    <button type="button" class="btn" data-tax-act="add"><i class="fa-solid fa-plus" aria-hidden="true"></i> Add Tax Group</button>
  </div>
  <div class="bo-table-wrap"><table id="table-tax-groups" class="bo-table"><thead><tr><th>Tax Name</th><th>Rate</th>
    <th>Customers</th><th>Actions</th></tr></thead><tbody>${rows}</tbody></table></div>`;
  byId('tax-mode-select').value = mode;
  updateTaxModeDescription(mode);
}

async function saveAndRedraw(patch) {
  if (!(await saveTaxConfig(patch))) return false;
  if (activeView() === 'tax') await renderTaxSettings();
  return true;
}

/** The mode select changed. */
export const saveTaxMode = (mode) => saveAndRedraw({ taxMode: mode });

/** The walk-in select changed. */
export function saveWalkInTaxGroup(value) {
  const group = groupById(value);
  return saveAndRedraw({ walkInTaxGroupId: group ? group.id : null });
}

/** "Add Tax Group" or, with a group, "Edit Tax Group". */
export function openTaxGroupModal(group) {
  if (!zavRequireAdmin()) return;
  const editing = group && group.id !== undefined;
  openModal(`<form id="tax-group-form" class="bo-form" novalidate><h3>${editing ? 'Edit Tax Group' : 'Add Tax Group'}</h3>
  <div class="bo-field"><label for="tg-name">Tax Name</label><input id="tg-name" type="text" value="${esc(editing ? group.name : '')}" required></div>
  <div class="bo-field"><label for="tg-rate">Tax Rate %</label><input id="tg-rate" type="text" inputmode="decimal" value="${esc(editing ? group.rate : '')}" required></div>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="tg-cancel">Cancel</button>
  <button type="submit" class="btn">Save Tax Group</button></div></form>`);
  byId('tg-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('tax-group-form', '✅ Tax group saved successfully', async () => {
    const out = savedGroups(groups(), {
      id: editing ? group.id : undefined,
      name: byId('tg-name')?.value,
      rate: byId('tg-rate')?.value,
    });
    if (out.error) return say(out.error);
    if (await saveAndRedraw({ taxGroups: out.groups })) closeModal();
  });
  byId('tg-name')?.focus();
}

export function editTaxGroup(id) {
  const group = groupById(id);
  if (group) openTaxGroupModal(group);
}

export async function deleteTaxGroup(id) {
  if (!zavRequireAdmin()) return;
  const group = groupById(id);
  if (!group) return;
  await refreshAllData();
  if (groupInUse(group.id, state.customersList, config())) return say(GROUP_IN_USE);
  if (!(await showRedWarning('⚠️ DELETE TAX GROUP\nThis tax group will be removed.\nContinue?'))) return;
  await saveAndRedraw({ taxGroups: groups().filter((g) => String(g.id) !== String(group.id)) });
}

const assignRow = (c, groupId) => {
  const current = groupById(c.taxGroupId);
  const text = `CUST-${c.id} | ${nameText(c.name)} (${c.outletName || '-'}) | Current: ${current ? nameText(current.name) : 'No group'}`;
  const checked = String(c.taxGroupId) === String(groupId) ? 'checked' : '';
  return `<label class="tax-assign-row" data-cust-id="${Number(c.id)}"><input type="checkbox" value="${Number(c.id)}" ${checked}> ${esc(text)}</label>`;
};

/** The searchable list of customers to put into a group. */
export async function openTaxGroupAssignModal(groupId) {
  if (!zavRequireAdmin()) return;
  const group = groupById(groupId);
  if (!group) return;
  await refreshAllData();
  const customers = (state.customersList || []).filter(Boolean);
  openModal(`<form id="tax-assign-form" class="bo-form" novalidate><h3>Assign Customers to: ${esc(groupText(group))}</h3>
  <div class="bo-field"><label for="tax-assign-search">Search customers</label><input id="tax-assign-search" type="search" autocomplete="off"></div>
  <div id="tax-assign-list" class="tax-assign-list">${customers.map((c) => assignRow(c, group.id)).join('')}</div>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="tax-assign-cancel">Cancel</button>
  <button type="submit" class="btn">Save Assignments</button></div></form>`);
  byId('tax-assign-cancel')?.addEventListener('click', () => closeModal());
  byId('tax-assign-search')?.addEventListener('input', () => filterTaxAssignList());
  zavOnSubmit('tax-assign-form', '', () => saveTaxGroupAssignments(group.id));
}

/** Hides the rows of the assign list that do not match the search. */
export function filterTaxAssignList() {
  const query = byId('tax-assign-search')?.value || '';
  const byKey = new Map((state.customersList || []).filter(Boolean).map((c) => [Number(c.id), c]));
  for (const row of document.querySelectorAll('#tax-assign-list .tax-assign-row')) {
    row.hidden = !customerMatches(byKey.get(Number(row.dataset.custId)), query);
  }
}

/** Writes the ticked customers into the group and the unticked out of it. */
export async function saveTaxGroupAssignments(groupId) {
  if (!zavRequireAdmin()) return;
  const group = groupById(groupId);
  if (!group) return;
  const ticked = [...document.querySelectorAll('#tax-assign-list input[type="checkbox"]:checked')].map((i) =>
    Number(i.value),
  );
  const changes = assignmentChanges(group.id, state.customersList, ticked);
  for (const customer of changes) await dbTx('customers', 'readwrite', (s) => s.put(customer));
  await refreshAllData(true);
  if (activeView() === 'tax') await renderTaxSettings();
  closeModal();
  say(`Tax group assignments updated. Changed: ${changes.length} customer(s).`);
}
