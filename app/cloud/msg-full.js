// The full-screen view of all messages: swipe or drag between cards, the
// arrow keys, Escape, "Close" or the browser's back button to leave. It
// takes one history entry so that back closes it rather than the page.
import { messageStage } from './msg-stage.js';
import { watchSwipes } from './msg-swipe.js';

const KEYS = { ArrowRight: 1, ArrowLeft: -1 };

/**
 * Opens the view at `index`; `onClose(index)` gets the card last in view.
 * @returns {{close:Function, index:()=>number}}
 */
export function openFullView(messages, index, { onClose = () => {} } = {}) {
  const root = document.createElement('div');
  root.className = 'msg-full';
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-modal', 'true');
  root.setAttribute('aria-label', 'Messages');
  root.innerHTML = '<div class="msg-full-stage"></div><button type="button" class="btn msg-full-close">Close</button>';
  const stageEl = root.querySelector('.msg-full-stage');
  const closeBtn = root.querySelector('.msg-full-close');
  const stage = messageStage(stageEl);
  const back = document.activeElement;
  const token = `${Date.now()}-${Math.random()}`;
  let open = true;

  const go = (step) => stage.show(stage.index() + step);
  const visible = () => stage.setLive(document.visibilityState !== 'hidden');

  function finish() {
    if (!open) return;
    open = false;
    window.removeEventListener('keydown', onKey, true);
    window.removeEventListener('popstate', onPop);
    document.removeEventListener('visibilitychange', visible);
    stage.stop();
    root.remove();
    back?.focus?.();
    onClose(stage.index());
  }

  // Closing by any other way takes our history entry back off.
  function close() {
    const ours = history.state?.zavMsgFull === token;
    finish();
    if (ours) history.back();
  }

  function onPop() {
    if (history.state?.zavMsgFull !== token) finish();
  }

  function onKey(e) {
    if (e.key === 'Escape') close();
    else if (KEYS[e.key]) go(KEYS[e.key]);
    else if (e.key === 'Tab') closeBtn.focus();
    else return;
    e.preventDefault();
    e.stopImmediatePropagation();
  }

  watchSwipes(stageEl, {
    onMove: (dx) => stage.drag(dx),
    onEnd: (kind) => {
      stage.drag(0);
      if (kind === 'next') go(1);
      else if (kind === 'prev') go(-1);
    },
  });
  closeBtn.addEventListener('click', close);
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('popstate', onPop);
  document.addEventListener('visibilitychange', visible);
  history.pushState({ ...(history.state || {}), zavMsgFull: token }, '');

  document.body.append(root);
  stage.render(messages);
  stage.show(index);
  visible();
  closeBtn.focus();
  return { close, index: () => stage.index() };
}
