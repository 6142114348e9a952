// The carousel's clock: one move every `ms` while nothing holds it. Holds
// have reasons (a pointer down, the page or the box hidden, the full-screen
// view open, the caller); each is lifted on its own, so lifting one never
// restarts a rotation another still holds. A card keeps the time it already
// had when a hold is lifted.

/**
 * @param {{ms:number, onTick:Function, onRun?:(running:boolean)=>void, now?:()=>number}} opts
 */
export function rotationClock({ ms, onTick, onRun = () => {}, now = () => Date.now() }) {
  const holds = new Set();
  let enabled = false;
  let timer = 0;
  let left = ms;
  let due = 0;

  const running = () => enabled && holds.size === 0;
  const stop = () => {
    if (!timer) return;
    clearTimeout(timer);
    timer = 0;
    left = Math.max(0, due - now());
  };
  const apply = () => {
    if (!running()) stop();
    else if (!timer) {
      due = now() + left;
      timer = setTimeout(() => {
        timer = 0;
        left = ms;
        onTick();
        if (!timer) apply();
      }, left);
    }
    onRun(running());
  };

  return {
    /** A new card is in view: its full time starts (or waits for the holds). */
    restart() {
      stop();
      left = ms;
      apply();
    },
    /** Rotation applies only with two or more cards. */
    enable(flag) {
      enabled = Boolean(flag);
      apply();
    },
    hold(reason, on) {
      if (on) holds.add(reason);
      else holds.delete(reason);
      apply();
    },
    held: (reason) => holds.has(reason),
    reasons: () => [...holds],
    destroy() {
      enabled = false;
      stop();
    },
  };
}
