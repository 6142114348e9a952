// Drags and taps on a card area, by finger or mouse: a drag of more than 15 %
// of the width moves one card; a press that hardly moved is a tap.

const MOVE_SHARE = 0.15;
const TAP_PX = 10;

/**
 * @param {HTMLElement} el
 * @param {{onStart?:Function, onMove?:(dx:number)=>void, onEnd:(kind:'next'|'prev'|'tap'|'none', target:Element)=>void}} on
 */
export function watchSwipes(el, { onStart = () => {}, onMove = () => {}, onEnd }) {
  let start = null;
  const finish = (e, cancelled) => {
    if (!start || e.pointerId !== start.id) return;
    const dx = e.clientX - start.x;
    const dy = e.clientY - start.y;
    let kind = 'none';
    if (!cancelled && Math.abs(dx) > start.width * MOVE_SHARE) kind = dx < 0 ? 'next' : 'prev';
    else if (!cancelled && Math.hypot(dx, dy) < TAP_PX) kind = 'tap';
    const { target } = start;
    start = null;
    onEnd(kind, target);
  };
  el.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    start = { id: e.pointerId, x: e.clientX, y: e.clientY, width: el.clientWidth || 1, target: e.target };
    el.setPointerCapture?.(e.pointerId);
    onStart();
  });
  el.addEventListener('pointermove', (e) => {
    if (start && e.pointerId === start.id) onMove(e.clientX - start.x);
  });
  el.addEventListener('pointerup', (e) => finish(e, false));
  el.addEventListener('pointercancel', (e) => finish(e, true));
}
