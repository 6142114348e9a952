// The message display engine, shared with the customers' app: a rotating box
// of cards that pauses while a pointer is down, while the page or the box is
// hidden and while the full-screen view is open. A tap opens that view.
import { openFullView } from './msg-full.js';
import { messageStage } from './msg-stage.js';
import { rotationClock } from './msg-clock.js';
import { watchSwipes } from './msg-swipe.js';

export { MSG_STYLES, cardHTML, colors, contrast, normalColor, pick } from './msg-cards.js';

export const ROTATE_MS = 10000;
const RESUME_MS = 250;
// The holds under which the box is not seen, so nothing on it animates.
const UNSEEN = ['page', 'view', 'full'];

/**
 * A rotating box of cards in `host`.
 * @returns {{set:Function, pause:Function, open:Function, index:()=>number, destroy:Function}}
 */
export function mount(host, options = {}) {
  const rotateMs = options.rotateMs ?? ROTATE_MS;
  let list = [];
  let full = null;
  let resume = 0;
  const box = document.createElement('div');
  box.className = 'msg-box';
  box.tabIndex = 0;
  box.setAttribute('role', 'region');
  box.setAttribute('aria-label', 'Messages');
  host.replaceChildren(box);
  const stage = messageStage(box, { progressMs: rotateMs });
  const go = (i) => {
    stage.show(i);
    clock.restart();
  };
  const clock = rotationClock({
    ms: rotateMs,
    onTick: () => go(stage.index() + 1),
    onRun: (running) => stage.setRunning(running),
  });
  const hold = (reason, on) => {
    clock.hold(reason, on);
    box.dataset.holds = clock.reasons().join(' ');
    stage.setLive(!UNSEEN.some((r) => clock.held(r)));
  };
  const onVisibility = () => hold('page', document.visibilityState === 'hidden');
  onVisibility();
  document.addEventListener('visibilitychange', onVisibility);
  const seen =
    typeof IntersectionObserver === 'function'
      ? new IntersectionObserver((entries) => hold('view', !entries.at(-1).isIntersecting))
      : null;
  seen?.observe(box);

  const controller = {
    set(messages) {
      const keep = list[stage.index()]?.id;
      list = Array.isArray(messages) ? messages.filter(Boolean) : [];
      host.hidden = list.length === 0;
      stage.render(list);
      clock.enable(list.length > 1);
      const again = list.findIndex((m) => m.id === keep);
      go(again >= 0 ? again : 0);
    },
    pause(flag) {
      hold('caller', Boolean(flag));
    },
    /** The full-screen view of all messages at card `index`. */
    open(index = stage.index()) {
      if (full || !list.length) return;
      hold('full', true);
      full = openFullView(list, index, {
        onClose: (at) => {
          full = null;
          go(at);
          hold('full', false);
        },
      });
    },
    index: () => stage.index(),
    destroy() {
      full?.close();
      clearTimeout(resume);
      clock.destroy();
      stage.stop();
      seen?.disconnect();
      document.removeEventListener('visibilitychange', onVisibility);
      host.replaceChildren();
    },
  };

  watchSwipes(box, {
    onStart: () => {
      clearTimeout(resume);
      hold('pointer', true);
    },
    onMove: (dx) => list.length > 1 && stage.drag(dx),
    onEnd: (kind, target) => {
      stage.drag(0);
      if (kind === 'next' && list.length > 1) go(stage.index() + 1);
      else if (kind === 'prev' && list.length > 1) go(stage.index() - 1);
      else if (kind === 'tap' && target?.closest?.('.msg-card')) controller.open();
      resume = setTimeout(() => hold('pointer', false), RESUME_MS);
    },
  });
  // Enter opens on its press; Space on its release, so the release does not
  // land on the view's Close button.
  box.addEventListener('keydown', (e) => {
    if (e.target !== box || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    if (e.key === 'Enter') controller.open();
  });
  box.addEventListener('keyup', (e) => {
    if (e.target === box && e.key === ' ') controller.open();
  });
  return controller;
}
