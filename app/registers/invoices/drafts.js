// Pending drafts: resuming one on the POS and deleting one.
import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { priceMode } from '../../store/pricing.js';
import { nameText } from '../../lib/text.js';
import { byId } from '../../shell/dom.js';
import { showRedWarning } from '../../shell/confirm.js';
import { switchView } from '../../shell/views.js';
import {
  pos,
  POS_IDS,
  normalizeCart,
  zavPosSetCustomer,
  toggleTenderedInput,
  handleSaleTypeChange,
} from '../../selling/index.js';
import { cartLinesOf } from './invoice-actions.js';
import { renderInvoicesAndDrafts } from './register-view.js';

const setValue = (id, v) => {
  const el = byId(id);
  if (el) el.value = v;
};

/** Opens draft `id` in the POS cart; the sale made from it deletes it. */
export async function loadDraftToCart(id) {
  const draft = await dbTx('drafts', 'readonly', (s) => s.get(Number(id)));
  if (!draft) return false;
  pos.activeEditingInvoiceId = null;
  pos.originalInvoice = null;
  pos.isEditingInvoice = false;
  pos.editInvoiceData = null;
  pos.isCreditNoteMode = false;
  pos.loadedDraftId = draft.id;
  setValue(POS_IDS.special, '');
  pos.cart = cartLinesOf(draft.items);
  const hasCustomer = draft.customerId !== null && draft.customerId !== undefined && draft.customerId !== '';
  if (hasCustomer) {
    const c = (state.customersList || []).find((x) => x && Number(x.id) === Number(draft.customerId));
    zavPosSetCustomer(draft.customerId, c ? `CUST-${c.id} | ${nameText(c.name)} (${c.outletName || '-'})` : '');
  } else {
    zavPosSetCustomer(null, '');
  }
  setValue(POS_IDS.payment, draft.paymentMethod || 'Cash');
  setValue(POS_IDS.saleType, draft.saleType === 'Supply' ? 'Supply' : 'Sale at Store');
  handleSaleTypeChange();
  priceMode.isB2CMode = draft.priceMode === 'B2C';
  toggleTenderedInput();
  normalizeCart(false);
  switchView('pos');
  return true;
}

/** Deletes draft `id` after confirmation; drafts skip the recycle bin. */
export async function deleteDraft(id) {
  const ok = await showRedWarning(
    '⚠️ DELETE DRAFT\nThis draft will be removed permanently from pending drafts.\nContinue?',
  );
  if (!ok) return false;
  await dbTx('drafts', 'readwrite', (s) => s.delete(Number(id)));
  if (Number(pos.loadedDraftId) === Number(id)) pos.loadedDraftId = null;
  await renderInvoicesAndDrafts();
  return true;
}
