// The Z report: a one-page summary of the current branch over a range, from
// the same statistics and the same figure names as the dashboard; printed
// through the print path or shared as a picture.

import { state } from '../../store/state.js';
import { dbTx } from '../../store/db.js';
import { getAlignedPeriodStats } from '../../store/stats.js';
import { zavLoadPurchaseLogs } from '../../store/db-read.js';
import { periodFigures, zReportSections, purchasesTotal, archivedNoteText } from '../../lib/period-figures.js';
import { formatMoney } from '../../lib/numbers.js';
import { esc, fmtDate } from '../../lib/text.js';
import { byId, say } from '../../shell/dom.js';
import { showLoader, hideLoader } from '../../shell/loader.js';
import { zavRequireAdmin } from '../../auth/session.js';
import { zavPrintNow, openWhatsAppLink } from '../../printing/index.js';
import { rcDbId } from '../../safety/index.js';
import { readDaySession } from '../../store/day-sessions.js';
import { closeInForce, drawerLines, expectedDrawer, expectedLines, moveLines } from '../../lib/day-drawer.js';

const PICTURE_WIDTH = 850;

// What the last drawn card was made of, for sharing.
let shown = null;

const lineHtml = ([label, value]) =>
  `<div class="zr-line"><span>${esc(label)}</span><strong>${esc(value)}</strong></div>`;

// The drawer of a till's day: the close as counted, or the float and moves so far.
function drawerBoxes(session, fig, symbol) {
  if (!session) return [];
  const close = closeInForce(session);
  const lines = close ? drawerLines(close, symbol) : expectedLines(fig, expectedDrawer(fig, session), symbol);
  const moves = moveLines(session.moves, symbol);
  return [
    [close ? '🧮 Day Closed: Drawer Count' : '🧮 Drawer (Day Open)', lines],
    ...(moves.length ? [['💸 Cash In / Out', moves]] : []),
  ];
}

function cardHtml(z, { from, to, branch, note, drawer = [] }) {
  const columns = z.columns
    .map((c) => `<section class="zr-col"><h4>${esc(c.title)}</h4>${c.lines.map(lineHtml).join('')}</section>`)
    .join('');
  const box = (title, lines) =>
    `<section class="zr-box"><h4>${esc(title)}</h4>${lines.map(lineHtml).join('')}</section>`;
  return (
    `<h3 class="zr-title">📊 Z REPORT — PERIOD SUMMARY</h3>` +
    `<div class="zr-period">Period: ${esc(from || 'Beginning of Time')} → ${esc(to || 'Present')} | ` +
    `Branch: ${esc(branch)} | Generated: ${esc(new Date().toLocaleString())}</div>` +
    (note ? `<div class="zr-note">${esc(note)}</div>` : '') +
    `<div class="zr-columns">${columns}</div>` +
    `<section class="zr-inflows"><h4>Total Expected Inflows (Cash &amp; Digital)</h4>` +
    `<div class="zr-inflow-total" id="zr-inflow-total">${esc(z.inflows.total)}</div>` +
    `<div>${esc(z.inflows.split)}</div><div>${esc(z.inflows.refunds)}</div></section>` +
    `<div class="zr-boxes">${box('💵 Cash (In Physical Drawer)', z.cash)}${box('📱 Digital (Bank / Wallet)', z.digital)}</div>` +
    (drawer.length ? `<div class="zr-boxes zr-drawer">${drawer.map(([t, l]) => box(t, l)).join('')}</div>` : '') +
    `<div class="zr-actions no-print">` +
    `<button type="button" class="zr-print" data-zr="print"><i class="fa-solid fa-print" aria-hidden="true"></i> Print Z Report</button>` +
    `<button type="button" class="zr-share" data-zr="share"><i class="fa-brands fa-whatsapp" aria-hidden="true"></i> Share via WhatsApp</button>` +
    `</div>`
  );
}

/** The figures of [from, to] for `branch` as the Z report and the dashboard show them. */
export async function zReportFigures(from, to, branch, invoices = null) {
  const customers = await dbTx('customers', 'readonly', (s) => s.getAll());
  const purchases = purchasesTotal(await zavLoadPurchaseLogs(from, to), from, to);
  const stats = await getAlignedPeriodStats(invoices, customers, from, to, branch);
  return periodFigures(stats, purchases);
}

// The card of one till's day: a closed day reads as it was closed.
function dayCardHtml(session, fig, branch) {
  const close = closeInForce(session);
  const shownFig = close ? close.fig : fig;
  const note = close
    ? `Day closed by ${close.by} at ${new Date(close.at).toLocaleString()}: the figures as they were closed.`
    : archivedNoteText(fig.archivedLeftOut);
  return cardHtml(zReportSections(shownFig, state.currencySymbol), {
    from: session.day,
    to: session.day,
    branch,
    note,
    drawer: drawerBoxes(session, shownFig, state.currencySymbol),
  });
}

/**
 * Draws the Z report of [from, to] for the current branch. `invoices` are
 * the statistics' invoices when the caller has them; null streams the range.
 * One day of this till that was closed shows the figures stored at its close.
 */
export async function renderZReport(from, to, invoices = null) {
  if (!zavRequireAdmin()) return null;
  const branch = state.currentBranch;
  const session = from && from === to ? await readDaySession(from, rcDbId(), branch) : null;
  const stored = closeInForce(session);
  const fig = stored ? stored.fig : await zReportFigures(from, to, branch, invoices);
  const card = byId('zreport-printable');
  if (!card) return fig;
  card.innerHTML = session
    ? dayCardHtml(session, fig, branch)
    : cardHtml(zReportSections(fig, state.currencySymbol), {
        from,
        to,
        branch,
        note: archivedNoteText(fig.archivedLeftOut),
      });
  card.hidden = false;
  shown = { from, to, branch, fig };
  return fig;
}

/** Prints a closed day's Z report from its record, whoever closed it; the screen's card is left alone. */
export function printDayZReport(session) {
  const container = byId('printable-invoice');
  if (!container || !closeInForce(session)) return false;
  const copy = document.createElement('div');
  copy.className = 'zr-card zr-printed';
  copy.innerHTML = dayCardHtml(session, null, session.branch);
  for (const el of copy.querySelectorAll('.no-print')) el.remove();
  container.replaceChildren(copy);
  zavPrintNow(container);
  return true;
}

/** A copy of the card without its buttons. */
function cardCopy() {
  const card = byId('zreport-printable');
  const copy = card.cloneNode(true);
  copy.removeAttribute('id');
  copy.hidden = false;
  for (const el of copy.querySelectorAll('.no-print, [id]')) {
    if (el.classList.contains('no-print')) el.remove();
    else el.removeAttribute('id');
  }
  return copy;
}

/** Prints the card at once through the print path. */
export function printZReport() {
  const container = byId('printable-invoice');
  if (!shown || !byId('zreport-printable') || !container) {
    say('Z Report not generated. Please generate it first.');
    return false;
  }
  const copy = cardCopy();
  copy.classList.add('zr-printed');
  container.replaceChildren(copy);
  zavPrintNow(container);
  return true;
}

function whatsappText(from, to, sums) {
  const sym = state.currencySymbol;
  const day = (d, open) => (d ? fmtDate(d) : open);
  return (
    `📊 Z REPORT - ${state.currentBusinessTitle}\nPeriod: ${day(from, 'All')} to ${day(to, 'Present')}\n` +
    `Branch: ${state.currentBranch}\n💰 Net Sales: ${formatMoney(sums.net, sym)}\n` +
    `📈 Total Profit: ${formatMoney(sums.profit, sym)}\n💳 Credit Collected: ${formatMoney(sums.collected, sym)}\n` +
    `💵 Cash + Digital: ${formatMoney(sums.inflows, sym)}`
  );
}

async function renderPicture() {
  const draw = globalThis.html2canvas;
  if (typeof draw !== 'function') throw new Error('No picture renderer');
  const copy = cardCopy();
  const stage = document.createElement('div');
  stage.className = 'zr-stage';
  Object.assign(copy.style, {
    width: `${PICTURE_WIDTH}px`,
    padding: '20px',
    background: '#ffffff',
    boxSizing: 'border-box',
  });
  stage.append(copy);
  document.body.append(stage);
  try {
    const canvas = await draw(copy, { scale: 2, backgroundColor: '#ffffff', width: PICTURE_WIDTH });
    return await new Promise((resolve, reject) => {
      canvas.toBlob((b) => (b ? resolve(b) : reject(new Error('No picture'))), 'image/png');
    });
  } finally {
    stage.remove();
  }
}

function download(blob, name) {
  if (typeof globalThis.saveAs === 'function') {
    globalThis.saveAs(blob, name);
    return;
  }
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

/**
 * Shares the card as a PNG with a short text: through the share sheet when
 * it takes files, else downloaded with WhatsApp opened on the text.
 */
export async function shareZReportWhatsApp(from, to, net, profit, collected, inflows) {
  if (!shown || !byId('zreport-printable')) {
    say('Z Report not generated. Please generate it first.');
    return false;
  }
  const f = shown.fig;
  const a = from ?? (shown.from || 'All');
  const b = to ?? (shown.to || 'Present');
  const sums = {
    net: net ?? f.netSales,
    profit: profit ?? f.profit,
    collected: collected ?? f.creditCollected,
    inflows: inflows ?? f.inflows,
  };
  const text = whatsappText(a === 'All' ? '' : a, b === 'Present' ? '' : b, sums);
  showLoader('Preparing Z Report image...');
  try {
    const blob = await renderPicture();
    const name = `Z_Report_${a}_to_${b}.png`;
    const file = typeof File === 'function' ? new File([blob], name, { type: 'image/png' }) : null;
    if (file && navigator.canShare && navigator.canShare({ files: [file] })) {
      await navigator.share({ files: [file], title: `Z Report - ${state.currentBusinessTitle}`, text });
      return true;
    }
    download(blob, name);
    openWhatsAppLink(`${text}\nGenerated: ${new Date().toLocaleString()}`);
    say('Z Report image downloaded. Please attach it manually in WhatsApp.');
    return true;
  } catch (err) {
    console.error('Z Report picture failed:', err);
    openWhatsAppLink(text);
    return false;
  } finally {
    hideLoader();
  }
}
