// The cards of a message list in one element: the card in view, its dots and
// progress bar, and its animations, which run only while the stage is live
// (on screen and the page visible).
import { cardHTML } from './msg-cards.js';
import { particleFx } from './msg-particles.js';

/**
 * @param {HTMLElement} el
 * @param {{progressMs?:number}} opts a progress bar of that length, none without
 */
export function messageStage(el, { progressMs = 0 } = {}) {
  let count = 0;
  let at = 0;
  let live = true;
  let fx = null;
  const cards = () => el.querySelectorAll('.msg-card');

  const runFx = () => {
    fx?.stop();
    fx = null;
    const canvas = live ? cards()[at]?.querySelector('.msg-fx') : null;
    if (canvas) {
      fx = particleFx(canvas);
      fx.start();
    }
  };

  return {
    render(list) {
      count = list.length;
      const many = count > 1;
      el.innerHTML =
        `<div class="msg-track">${list.map(cardHTML).join('')}</div>` +
        (many ? `<div class="msg-dots">${list.map(() => '<span class="msg-dot"></span>').join('')}</div>` : '') +
        (many && progressMs ? '<div class="msg-progress"><span></span></div>' : '');
    },
    show(i) {
      at = count ? ((i % count) + count) % count : 0;
      el.dataset.index = String(at);
      cards().forEach((c, n) => c.classList.toggle('is-active', n === at));
      el.querySelectorAll('.msg-dot').forEach((d, n) => d.classList.toggle('is-active', n === at));
      runFx();
      const bar = el.querySelector('.msg-progress > span');
      if (bar) {
        bar.style.animation = 'none';
        void bar.offsetWidth;
        bar.style.animation = `msg-progress ${progressMs}ms linear forwards`;
      }
    },
    index: () => at,
    /** Off screen or in a hidden page nothing animates. */
    setLive(flag) {
      if (Boolean(flag) === live) return;
      live = Boolean(flag);
      el.classList.toggle('is-still', !live);
      runFx();
    },
    /** The progress bar runs with the clock. */
    setRunning(flag) {
      const bar = el.querySelector('.msg-progress > span');
      if (bar) bar.style.animationPlayState = flag ? 'running' : 'paused';
    },
    /** The card in view follows a finger or the mouse by `dx` pixels. */
    drag(dx) {
      const card = cards()[at];
      if (card) card.style.transform = dx ? `translateX(${dx}px)` : '';
    },
    stop() {
      fx?.stop();
      fx = null;
    },
  };
}
