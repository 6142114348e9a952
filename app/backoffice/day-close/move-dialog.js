// The Cash In / Out window: a paid-out, a safe drop, change put in. Each
// movement is kept for good (a wrong one is undone by an opposite one) and
// printed on a small slip when the shop asks for slips.

import { state } from '../../store/state.js';
import { formatMoney } from '../../lib/numbers.js';
import { esc } from '../../lib/text.js';
import { byId } from '../../shell/dom.js';
import { openModal, closeModal } from '../../shell/modal.js';
import { zavToast } from '../../shell/toast.js';
import { zavSingleRun } from '../../shell/save-guard.js';
import { zavPrintNow } from '../../printing/index.js';
import { zavCashMove } from './day-ops.js';
import { zavDaySettings } from './day-settings.js';
import { renderDayBar } from './day-bar.js';

const KIND_TEXT = { out: 'PAID OUT', in: 'CASH ADDED' };

/** Opens the window. */
export function openCashMoveDialog() {
  openModal(
    '<div id="dm-dialog" class="dc-dialog"><h3>Cash In / Out</h3>' +
      '<label for="dm-kind">Movement</label><select id="dm-kind" class="dc-input">' +
      '<option value="out">Paid Out (cash taken from the drawer, safe drop)</option>' +
      '<option value="in">Cash Added (change put into the drawer)</option></select>' +
      '<label for="dm-amount">Amount</label>' +
      '<input type="text" id="dm-amount" class="dc-input" inputmode="decimal" autocomplete="off" />' +
      '<label for="dm-reason">Reason</label>' +
      '<input type="text" id="dm-reason" class="dc-input" autocomplete="off" />' +
      '<div class="dc-actions"><button type="button" class="btn btn-secondary" data-day="cancel">Cancel</button>' +
      '<button type="button" id="dm-confirm" class="btn btn-success" data-day="move-confirm">Save</button></div></div>',
  );
}

function printSlip(session, move) {
  const container = byId('printable-invoice');
  if (!container) return;
  const slip = document.createElement('div');
  slip.className = 'dc-slip';
  slip.innerHTML =
    `<h3>${esc(state.currentBusinessTitle)}</h3><h4>${esc(KIND_TEXT[move.kind])}</h4>` +
    `<p><strong>${esc(formatMoney(move.amount, state.currencySymbol))}</strong></p>` +
    `<p>Reason: ${esc(move.reason)}</p><p>By: ${esc(move.by)}</p>` +
    `<p>${esc(new Date(move.at).toLocaleString())}</p><p>Day ${esc(session.day)} · ${esc(session.branch)}</p>` +
    '<p class="dc-sign">Signature: ____________</p>';
  container.replaceChildren(slip);
  zavPrintNow(container);
}

/** Books what the window holds; prints its slip when asked for. */
export function confirmCashMove(button) {
  return zavSingleRun('day-move', button, async () => {
    const session = await zavCashMove(byId('dm-kind')?.value, byId('dm-amount')?.value ?? '', byId('dm-reason')?.value);
    if (!session) return null;
    closeModal();
    const move = session.moves.at(-1);
    if ((await zavDaySettings()).printSlips) printSlip(session, move);
    zavToast(
      `✅ ${KIND_TEXT[move.kind]}: ${formatMoney(move.amount, state.currencySymbol)} (${move.reason})`,
      'success',
    );
    await renderDayBar();
    return session;
  });
}
