// Where a chosen result goes: each jump uses the screens' own operations
// (imports), and the view switch by id for the screens it cannot import.
import { state, UI_PAGE_SIZE } from '../../store/state.js';
import { localDateText } from '../../lib/text.js';
import { switchView } from '../../shell/views.js';
import { byId } from '../../shell/dom.js';
import { showAllRows } from '../../shell/pager.js';
import { emit, EVENTS } from '../../lib/events.js';
import { collapseSidebar } from '../../shell/sidebar.js';
import { toggleTheme } from '../../shell/theme.js';
import { invoiceNumber, creditNoteNumber } from '../../lib/records.js';
import { searchProducts, openProductModal } from '../products/index.js';
import { searchCustomers, openCustomerModal } from '../customers/index.js';
import { goToSuppliersPage, openSupplierModal } from '../suppliers/index.js';
import { openStockAdjustModal } from '../inventory/index.js';
import { generateReport } from '../reports/index.js';
import { goToLTOPage, openLTOModal } from '../promotions/index.js';
import { openReturnFromInvoicePrompt } from '../../registers/index.js';
import { exportDatabase } from '../../safety/index.js';
import { goToUsersPage, openUserModal } from '../users/index.js';

export const FLASH_CLASS = 'gs-flash';
const report = (what) => (err) => console.error(`Search jump to ${what} failed:`, err);

/**
 * Flashes the element `selector` finds, trying every `everyMs` up to `times`
 * times. A list that draws again just after (the view's entry and the
 * search both draw it) replaces the row: the new one is flashed too. A row
 * of `table` not found yet may be one waiting below the view: the table's
 * page is drawn whole.
 */
export function flashWhenShown(selector, { everyMs = 100, times = 30, focus = false, table = null } = {}) {
  let tries = 0;
  let flashed = null;
  let steady = 0;
  const flash = (el) => {
    el.scrollIntoView?.({ block: 'center' });
    el.classList.add(FLASH_CLASS);
    setTimeout(() => el.classList.remove(FLASH_CLASS), 2000);
    if (focus && el.matches('input, select, textarea')) el.focus();
  };
  const attempt = () => {
    if (table && !document.querySelector(selector)) showAllRows(table);
    const el = document.querySelector(selector);
    if (el && el !== flashed) {
      flash(el);
      flashed = el;
      steady = 0;
    } else if (el) {
      steady += 1;
    }
    tries += 1;
    if (tries < times && steady < 5) setTimeout(attempt, everyMs);
  };
  attempt();
  return true;
}

function setField(id, text) {
  const el = byId(id);
  if (el) el.value = text;
}

// The page of a list drawn newest (highest key) first that holds `id`.
function pageHolding(list, id) {
  const keys = (list || [])
    .filter(Boolean)
    .map((r) => Number(r.id))
    .sort((a, b) => b - a);
  const at = keys.indexOf(Number(id));
  return at < 0 ? 1 : Math.floor(at / UI_PAGE_SIZE) + 1;
}

const later = (ms, fn, what) => setTimeout(() => Promise.resolve().then(fn).catch(report(what)), ms);

// Quick actions: the form opens 150 ms after the switch (the Z report 200 ms).
const ACTIONS = {
  'add-product': () => later(150, openProductModal, 'Add product'),
  'add-customer': () => later(150, openCustomerModal, 'Add customer'),
  'add-supplier': () => later(150, openSupplierModal, 'Add supplier'),
  'add-promo': () => later(150, () => openLTOModal(), 'Create promo'),
  'stock-adjust': () => later(150, openStockAdjustModal, 'Stock adjustment'),
  'add-user': () => later(150, openUserModal, 'Add user'),
  'new-cn': () => later(150, openReturnFromInvoicePrompt, 'New credit note'),
  'z-report': () =>
    later(
      200,
      () => {
        const today = localDateText();
        setField('report-type', 'zreport');
        setField('report-date-from', today);
        setField('report-date-to', today);
        return generateReport();
      },
      'Z report',
    ),
  'export-backup': () => later(150, exportDatabase, 'Export backup'),
};

function open(view) {
  collapseSidebar();
  return switchView(view);
}

/**
 * Goes where `result` points. Lists with a search field get the record's
 * name or number before the view draws, so the first draw already holds it.
 */
export function runJump(result) {
  const go = result?.go || {};
  if (go.page) return open(go.page);
  if (go.setting) {
    if (!open(go.setting.view)) return false;
    const el = go.setting.el || go.setting.pane;
    emit(EVENTS.reveal, el);
    flashWhenShown(`#${CSS.escape(el)}`, { focus: true });
    return true;
  }
  if (go.action) {
    if (go.action === 'theme') return toggleTheme();
    if (result.view && !open(result.view)) return false;
    ACTIONS[go.action]?.();
    return true;
  }
  if (go.customer !== undefined) {
    const c = (state.customersList || []).find((r) => r && Number(r.id) === Number(go.customer));
    setField('cust-search-input', c?.name || `cust-${go.customer}`);
    searchCustomers();
    return (
      open('customers') &&
      flashWhenShown(`#table-customers tr[data-customer-id="${Number(go.customer)}"]`, {
        table: 'table-customers',
      })
    );
  }
  if (go.product !== undefined) {
    const p = (state.productsList || []).find((r) => r && Number(r.id) === Number(go.product));
    setField('prod-search-input', p?.name || '');
    searchProducts().catch(report('products'));
    return (
      open('products') &&
      flashWhenShown(`#table-products tr[data-product-id="${Number(go.product)}"]`, {
        table: 'table-products',
      })
    );
  }
  if (go.invoice !== undefined) {
    setField('invoice-search-input', invoiceNumber(go.invoice));
    setField('history-filter-date', '');
    setField('history-filter-credit', 'ALL');
    return open('invoices') && flashWhenShown(`#table-invoice-history tr[data-invoice="${Number(go.invoice)}"]`);
  }
  if (go.creditNote !== undefined) {
    setField('cn-search-input', creditNoteNumber(go.creditNote));
    setField('cn-filter-date', '');
    setField('cn-filter-type', 'ALL');
    return open('credit-notes') && flashWhenShown(`#table-credit-notes tr[data-cn-id="${Number(go.creditNote)}"]`);
  }
  if (go.draft !== undefined)
    return open('invoices') && flashWhenShown(`#table-drafts tr[data-draft="${Number(go.draft)}"]`);
  if (go.supplier !== undefined) {
    goToSuppliersPage(pageHolding(state.suppliersList, go.supplier)).catch(report('suppliers'));
    return open('suppliers') && flashWhenShown(`#table-suppliers tr[data-supplier-id="${Number(go.supplier)}"]`);
  }
  if (go.promo !== undefined) {
    goToLTOPage(pageHolding(state.ltoPromos, go.promo)).catch(report('promotions'));
    return open('lto') && flashWhenShown(`#table-lto tr[data-lto-id="${Number(go.promo)}"]`);
  }
  if (go.user !== undefined) {
    goToUsersPage(go.page || 1).catch(report('users'));
    return open('users') && flashWhenShown(`#table-users tr[data-user-id="${Number(go.user)}"]`);
  }
  if (go.tax !== undefined) {
    return open('tax') && flashWhenShown(`#table-tax-groups tr[data-tax-group="${CSS.escape(String(go.tax))}"]`);
  }
  if (go.selfOrder !== undefined) {
    const key = CSS.escape(String(go.selfOrder));
    return (
      open('self-orders') && flashWhenShown(`#view-self-orders [data-order="${key}"]`, { everyMs: 200, times: 40 })
    );
  }
  return false;
}
