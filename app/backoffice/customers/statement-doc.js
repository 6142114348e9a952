// The account statement: the options dialog, the printed document built
// from the rebuilt account (app/lib/statement.js) and the tip date.

import { state } from '../../store/state.js';
import { zavCursorEach, zavLoadCustomerSales } from '../../store/db-read.js';
import { esc, fmtDate, fmtDateTime, nameText } from '../../lib/text.js';
import { formatCustomerId, formatMoney, safeFloat } from '../../lib/numbers.js';
import { getCustomerOverdueInfo } from '../../lib/overdue.js';
import { buildStatement, lastZeroBalanceDate } from '../../lib/statement.js';
import { byId, say } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { refreshAllData } from '../settings/index.js';
import { zavPrintNow } from '../../printing/index.js';

const value = (id) => byId(id)?.value ?? '';

async function customerNotes(key) {
  const out = [];
  try {
    await zavCursorEach('credit_notes', 'customerId', { eq: key }, (cn) => {
      out.push(cn);
    });
  } catch (err) {
    console.warn('Credit notes left out of the statement:', err);
    return [];
  }
  return out;
}

async function findCustomer(id) {
  await refreshAllData();
  return (state.customersList || []).find((x) => Number(x.id) === Number(id)) || null;
}

/** The date the customer's balance last reached zero, or null. */
export async function getLastZeroBalanceDate(id) {
  try {
    const c = await findCustomer(id);
    if (!c) return null;
    return lastZeroBalanceDate(c, await zavLoadCustomerSales(Number(id)));
  } catch {
    return null;
  }
}

function rowText(r, m) {
  switch (r.kind) {
    case 'invoice':
      return [`Bought goods (${r.method})`, `Total bill: ${m(r.total)} • Paid at counter: ${m(r.paid)}`];
    case 'receipt':
      return [`You paid (${r.method}) towards ZAV-${r.invoiceId}`, r.note];
    case 'return':
      if (-r.effect < 0.005)
        return [
          `Returned goods (from ${r.fromInvoice})`,
          `Refund of ${m(r.refund)} given by ${r.settlement} — balance not affected`,
        ];
      return [
        `Returned goods (from ${r.fromInvoice})`,
        'Settled by reducing your balance' +
          (r.refund > 0.004 ? ` • plus ${m(r.refund)} refunded by ${r.settlement}` : ''),
      ];
    default:
      return [r.effect < 0 ? `You paid (${r.method})` : 'Balance adjustment', r.note];
  }
}

function effectText(r, m) {
  if (r.kind === 'return' && -r.effect < 0.005) return `± ${m(0)}`;
  return (r.effect > 0 ? '+' : r.effect < 0 ? '−' : '') + m(Math.abs(r.effect));
}

/** The statement document's markup. */
function statementHtml(c, st, opts, now = new Date()) {
  const sym = state.currencySymbol;
  const m = (n) => formatMoney(n, sym);
  const { overdue, count } = getCustomerOverdueInfo(c, now.getTime());
  const dated = Boolean(st.openingDate);
  const showAfter = st.showBalanceAfter;
  const rows = st.rows
    .map((r) => {
      const [what, detail] = rowText(r, m);
      const time = r.day || r.time;
      return `<tr data-kind="${r.kind}"><td>${esc(fmtDate(time))}</td><td>${esc(r.doc)}</td><td>${esc(what)}${detail ? `<br><small>${esc(detail)}</small>` : ''}</td>
      <td class="stmt-effect">${esc(effectText(r, m))}</td><td class="stmt-after">${showAfter ? esc(m(r.balanceAfter)) : '—'}</td><td>${r.chip}</td></tr>`;
    })
    .join('');
  const opening = st.hasOpeningRow
    ? `<tr data-kind="opening"><td>${esc(st.openingDate ? fmtDate(st.openingDate) : '')}</td><td>OPENING</td><td>${
        dated
          ? 'Previous balance brought forward before selected period'
          : 'Balance brought forward from earlier records (not listed below)'
      }</td><td></td><td class="stmt-after">${esc(m(st.opening))}</td><td></td></tr>`
    : '';
  const period = (from, to) => `${esc(from ? fmtDate(from) : 'Start')} → ${esc(to ? fmtDate(to) : 'Present')}`;
  const s = st.summary;
  const limit = safeFloat(c.creditLimit) > 0 ? m(c.creditLimit) : 'No Limit';
  return `<div class="stmt-doc" id="customer-statement">
  <h1>${esc(state.currentBusinessTitle)}</h1><div>Customer Account Statement — Simple &amp; Clear</div>
  <h2>ACCOUNT STATEMENT</h2><div>Generated: ${esc(fmtDateTime(now))}</div>
  <div>Invoice period: ${period(opts.invFrom, opts.invTo)}</div>
  ${opts.payFrom || opts.payTo ? `<div>Payments period: ${period(opts.payFrom, opts.payTo)}</div>` : ''}
  <div class="stmt-box"><strong>BALANCE YOU OWE (as of today)</strong> <span id="stmt-balance">${esc(m(c.balance))}</span>
  ${overdue > 0 ? `<div>⚠️ Includes ${esc(m(overdue))} overdue for 60+ days (${count} invoice(s))</div>` : ''}
  <div>Credit Limit: ${esc(limit)}</div><div>Total business together: ${esc(m(c.totalTrades))}</div></div>
  ${
    dated
      ? `<div class="stmt-box"><strong>PREVIOUS BALANCE BROUGHT FORWARD</strong> ${esc(m(st.opening))}<div>This is the balance owed before ${esc(fmtDate(st.openingDate))}. It is carried forward into the selected statement period. It is not a new charge.</div></div>`
      : ''
  }
  <div>Official balance per our records: ${esc(m(c.balance))}${dated ? ` <small>Previous balance brought forward: ${esc(m(st.opening))}. The table below shows the selected period only.</small>` : ''}</div>
  <div class="stmt-box"><strong>WHO THIS IS FOR:</strong> ${esc(formatCustomerId(c.id))} • ${esc(nameText(c.name))}${c.outletName ? ` • ${esc(c.outletName)}` : ''}${c.phone ? ` • ${esc(c.phone)}` : ''}${c.area ? ` • ${esc(c.area)}` : ''}</div>
  <div class="stmt-box" id="stmt-summary"><strong>QUICK SUMMARY</strong>${opts.invFrom || opts.invTo ? ` (${period(opts.invFrom, opts.invTo)})` : ''}
  <div>Invoices: ${s.count} totalling ${esc(m(s.total))}</div><div>Paid so far on these invoices: ${esc(m(s.paid))}</div>
  <div>Still owed on these invoices: ${esc(m(s.owed))}</div><div>Returns (Credit Notes): −${esc(m(s.cnTotal))} (${s.cnCount})</div>
  <div>Payments / adjustments listed: ${s.listed}</div></div>
  ${opts.note ? `<div class="stmt-box">${esc(opts.note)}</div>` : ''}
  <h3>Your Account Story — every transaction in one place</h3>
  <div>${showAfter ? 'Read top to bottom — the "Balance After" column shows how the balance moved.' : 'Filtered view — "Balance After" is hidden because a date filter is applied.'}</div>
  <table class="stmt-table"><thead><tr><th>Date</th><th>Doc #</th><th>What Happened</th><th>Effect on Your Balance</th><th>Balance After</th><th>Status</th></tr></thead>
  <tbody>${opening}${rows || (opening ? '' : '<tr><td colspan="6">No transactions found for the selected period.</td></tr>')}</tbody></table>
  ${state.defaultStatementNote ? `<p>${esc(state.defaultStatementNote)}</p>` : ''}
  <p>Thank you for your business!</p><p>Questions about this statement? Contact us and mention your Customer ID.</p>
  <div class="mc-sign"><div class="mc-sign-line"></div><div>Authorized Signature</div></div>
  <button type="button" class="btn stmt-no-print" data-cust-act="share" data-id="${Number(c.id)}">Share via WhatsApp</button>
</div>`;
}

async function generate(c, opts) {
  showLoader('Preparing Statement...');
  let html;
  try {
    const key = Number(c.id);
    const [invoices, notes] = await Promise.all([zavLoadCustomerSales(key), customerNotes(key)]);
    html = statementHtml(c, buildStatement(c, invoices, notes, opts), opts);
  } finally {
    hideLoader();
  }
  const container = byId('printable-invoice');
  if (!container) return;
  closeModal();
  container.innerHTML = html;
  zavPrintNow(container);
}

/** "Customer Statement Options", then the printed statement. */
export async function printCustomerStatement(id) {
  const c = await findCustomer(id);
  if (!c) return say('Customer not found.');
  const zero = await getLastZeroBalanceDate(c.id);
  const tip = zero
    ? `This customer's balance last reached zero on ${fmtDate(zero)}. You can start your date range from there to ignore older records.`
    : "This customer's balance has never fully reached zero. Consider starting from their very first transaction.";
  openModal(`<form id="statement-options" class="bo-form" novalidate><h3>Customer Statement Options</h3>
  <p class="cust-hint">${esc(tip)}</p>
  <fieldset><legend>Invoice / Sales Date Range</legend><div class="bo-row">
  <label>Start <input type="date" id="st-inv-from"></label><label>End <input type="date" id="st-inv-to"></label></div></fieldset>
  <fieldset><legend>Side Payments Date Range (Independent)</legend><div class="bo-row">
  <label>Start <input type="date" id="st-pay-from"></label><label>End <input type="date" id="st-pay-to"></label></div>
  <small class="cust-hint">Leave blank to include all side payments.</small></fieldset>
  <div class="bo-field"><label for="st-note">Additional Note / Message (Optional)</label><input type="text" id="st-note"></div>
  <label><input type="checkbox" id="st-adj" checked> Include Side Payments / Credit Adjustments</label>
  <label><input type="checkbox" id="st-cn" checked> Include Credit Notes</label>
  <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="st-cancel">Cancel</button>
  <button type="submit" class="btn" id="st-generate">Generate Statement</button></div></form>`);
  byId('st-cancel')?.addEventListener('click', () => closeModal());
  byId('statement-options')?.addEventListener('submit', (event) => {
    event.preventDefault();
    const opts = {
      invFrom: value('st-inv-from'),
      invTo: value('st-inv-to'),
      payFrom: value('st-pay-from'),
      payTo: value('st-pay-to'),
      note: value('st-note').trim(),
      includeAdjustments: Boolean(byId('st-adj')?.checked),
      includeCreditNotes: Boolean(byId('st-cn')?.checked),
    };
    generate(c, opts).catch((err) => {
      console.error('Statement failed:', err);
      say('Could not build the statement: ' + (err?.message || err));
    });
  });
}
