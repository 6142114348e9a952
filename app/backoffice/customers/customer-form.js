// The new-customer form and the information edit. The self-order password
// is typed into a masked field and never drawn back into the page.

import { state } from '../../store/state.js';
import { zavCommit, zavIdbReq } from '../../store/db.js';
import { getCurrentUserRole } from '../../store/current-user.js';
import { esc } from '../../lib/text.js';
import { formatCustomerId } from '../../lib/numbers.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavOnSubmit } from '../../shell/save-guard.js';
import { playSound } from '../../shell/sound.js';
import { refreshAllData } from '../settings/index.js';
import { CUSTOMER_TYPES, CustomerFormError, newCustomerRecord, typeText } from './customer-record.js';
import { renderCustomers, taxGroupOptionsHtml, ADMIN_ONLY } from './customer-list.js';

export const SAVED_MSG = '✅ Customer saved successfully';
const INFO_SAVED_MSG = 'Customer information updated successfully!';

const field = (id, label, val = '', extra = '') =>
  `<div class="bo-field"><label for="${id}">${label}</label><input id="${id}" type="text" value="${esc(val)}" ${extra}></div>`;
const passwordField = (label, status = '') =>
  `<div class="bo-field"><label for="c-so-pass">${label}</label><input id="c-so-pass" type="password" autocomplete="new-password" value="">${status}</div>`;

function typeSelect(current) {
  return `<div class="bo-field"><label for="c-type">Customer Type</label><select id="c-type">${CUSTOMER_TYPES.map(
    (t) => `<option value="${t}"${t === current ? ' selected' : ''}>${t}</option>`,
  ).join('')}</select></div>`;
}

function identityFields(c) {
  return `${field('c-name', 'Customer Name', c?.name ?? '', 'required')}
    <div class="bo-row">${field('c-outlet', 'Outlet Name', c?.outletName ?? '')}${field('c-phone', 'Phone Number', c?.phone ?? '', 'inputmode="tel"')}</div>
    <div class="bo-row">${field('c-area', 'Area', c?.area ?? '')}${typeSelect(c ? typeText(c) : 'Retailer')}</div>`;
}

const value = (id) => byId(id)?.value ?? '';

function refuse(err) {
  if (!(err instanceof CustomerFormError)) throw err;
  playSound('error');
  say(err.message);
}

/** Opens the "Add New Customer" form. */
export async function openCustomerModal() {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  await refreshAllData();
  const sym = esc(state.currencySymbol);
  openModal(`<form id="customer-form" class="bo-form" autocomplete="off" novalidate>
  <h3>Add New Customer</h3>
  ${identityFields(null)}
  <div class="bo-row">${field('c-limit', `Credit Limit (${sym}) — 0 = No Limit`, '0', 'inputmode="decimal"')}
  ${field('c-disc', 'Auto Discount %', '0', 'inputmode="decimal"')}</div>
  <small class="cust-hint">POS will warn/block when credit balance exceeds this limit.</small>
  <small class="cust-hint">Automatically applied at POS when this customer is selected.</small>
  ${passwordField('Self Order Password (for ZAV SELF ORDERS app login)')}
  <small class="cust-hint">Optional: leave it empty and self orders stay off for this customer. Share this password privately with the customer. They will use Phone + this password to login to Self Orders app.</small>
  <div class="bo-field"><label for="c-tax">Tax Group</label><select id="c-tax">${taxGroupOptionsHtml(null)}</select></div>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="c-cancel">Cancel</button>
  <button type="submit" class="btn" id="c-save">Save Customer</button></div></form>`);
  byId('c-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('customer-form', SAVED_MSG, async () => {
    let record;
    try {
      record = newCustomerRecord({
        name: value('c-name'),
        outletName: value('c-outlet'),
        phone: value('c-phone'),
        area: value('c-area'),
        type: value('c-type'),
        creditLimit: value('c-limit'),
        discountPct: value('c-disc'),
        soPassword: value('c-so-pass'),
        taxGroupId: value('c-tax'),
      });
    } catch (err) {
      return refuse(err);
    }
    await zavCommit(['customers'], (tx) => zavIdbReq(tx.objectStore('customers').add(record)), {
      label: 'Customer save',
    });
    closeModal();
    await renderCustomers();
  });
  byId('c-name')?.focus();
}

/** Edits name, outlet, phone, area, type and the self-order password. */
export async function editCustomerInfoModal(id) {
  if (getCurrentUserRole() !== 'admin') return say(ADMIN_ONLY);
  const key = Number(id);
  await refreshAllData();
  const c = (state.customersList || []).find((x) => Number(x.id) === key);
  if (!c) return say('Customer not found.');
  const status = `<small class="cust-hint">${c.soPassword ? 'Current: ✅ Set' : 'Current: ❌ Not set'}</small>`;
  openModal(`<form id="customer-info-form" class="bo-form" autocomplete="off" novalidate>
  <h3>Edit Customer Information</h3><p>Customer ID: ${esc(formatCustomerId(c.id))}</p>
  ${identityFields(c)}
  ${passwordField('Self Order Password (for ZAV SELF ORDERS app)', status)}
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="c-cancel">Cancel</button>
  <button type="submit" class="btn" id="c-save">Save Changes</button></div></form>`);
  byId('c-cancel')?.addEventListener('click', () => closeModal());
  zavOnSubmit('customer-info-form', INFO_SAVED_MSG, async () => {
    const name = value('c-name').trim();
    if (!name) return refuse(new CustomerFormError('Please enter the Customer Name.'));
    const password = value('c-so-pass');
    await zavCommit(
      ['customers'],
      async (tx) => {
        const store = tx.objectStore('customers');
        const current = await zavIdbReq(store.get(key));
        if (!current) throw new Error('Customer not found.');
        const next = {
          ...current,
          name,
          outletName: value('c-outlet').trim(),
          phone: value('c-phone').trim(),
          area: value('c-area').trim(),
          type: CUSTOMER_TYPES.includes(value('c-type')) ? value('c-type') : current.type,
        };
        if (password.trim()) next.soPassword = password;
        await zavIdbReq(store.put(next));
      },
      { label: 'Customer information' },
    );
    closeModal();
    await renderCustomers();
  });
  byId('c-name')?.focus();
}
