// The one Canvas 2D effect: rising, twinkling particles behind a card's text.
// The stage starts it only while its card is in view and visible.

const reducedMotion = () => Boolean(window.matchMedia?.('(prefers-reduced-motion: reduce)').matches);

/** Particles for `canvas`; `start()` sizes them to the card, `stop()` ends the frames. */
export function particleFx(canvas) {
  const ctx = canvas.getContext('2d');
  if (!ctx) return { start() {}, stop() {} };
  let raf = 0;
  let parts = [];
  const size = () => {
    const ratio = Math.min(2, window.devicePixelRatio || 1);
    const { width, height } = canvas.getBoundingClientRect();
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    const n = Math.max(18, Math.min(46, Math.round((width * height) / 5200)));
    parts = Array.from({ length: n }, () => ({
      x: Math.random() * canvas.width,
      y: Math.random() * canvas.height,
      r: (1 + Math.random() * 2) * ratio,
      v: (0.2 + Math.random() * 0.6) * ratio,
      drift: (Math.random() - 0.5) * 0.3 * ratio,
      phase: Math.random() * Math.PI * 2,
    }));
  };
  const color = getComputedStyle(canvas.parentElement).getPropertyValue('--msg-accent') || '#FFC857';
  const frame = (t) => {
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.fillStyle = color.trim();
    for (const p of parts) {
      p.y -= p.v;
      p.x += p.drift;
      if (p.y < -p.r) p.y = canvas.height + p.r;
      ctx.globalAlpha = 0.35 + 0.65 * Math.abs(Math.sin(t / 600 + p.phase));
      ctx.beginPath();
      ctx.arc(p.x, p.y, p.r, 0, Math.PI * 2);
      ctx.fill();
    }
    raf = requestAnimationFrame(frame);
  };
  return {
    start() {
      if (raf || reducedMotion()) return;
      size();
      raf = requestAnimationFrame(frame);
    },
    stop() {
      cancelAnimationFrame(raf);
      raf = 0;
    },
  };
}
