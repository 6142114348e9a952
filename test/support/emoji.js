// Whether the page draws the message symbols in colour: a colour emoji font
// gives many coloured pixels, a plain font (or boxes) none.

export const MESSAGE_SYMBOLS = ['✅', '❌', '⛔', '⚠️'];

/** A function body for the page; returns, per symbol, its count of clearly coloured pixels. */
export const COLOURED_PIXELS = `return ${JSON.stringify(MESSAGE_SYMBOLS)}.map((symbol) => {
  const c = document.createElement('canvas');
  c.width = 48;
  c.height = 48;
  const ctx = c.getContext('2d');
  ctx.font = '32px sans-serif';
  ctx.textBaseline = 'top';
  ctx.fillStyle = '#000';
  ctx.fillText(symbol, 4, 4);
  const px = ctx.getImageData(0, 0, 48, 48).data;
  let count = 0;
  for (let i = 0; i < px.length; i += 4) {
    if (px[i + 3] > 200 && Math.max(px[i], px[i + 1], px[i + 2]) - Math.min(px[i], px[i + 1], px[i + 2]) > 80) count++;
  }
  return count;
});`;
