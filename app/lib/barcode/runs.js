// Turns one scanline of grey values into the widths of its bars and spaces.
// The threshold follows the local contrast, so a barcode under uneven light
// or next to a dark object still splits cleanly.

/** Below this whole-line contrast there is nothing to read. */
const MIN_LINE_CONTRAST = 28;
/** Below this local contrast a point keeps the colour before it. */
const MIN_LOCAL_CONTRAST = 26;
/** Dead band around the local midpoint, as a share of the local contrast. */
const HYSTERESIS = 0.06;
const MIN_RUNS = 20;

/**
 * Bars and spaces of a scanline, in pixels (edges fall between pixels).
 * `w[0]` is the first bar; colours alternate from there and the last run
 * reaches the line's end. `lead` is the space before the first bar.
 * @typedef {{w: number[], lead: number}} RunLine
 */

/**
 * @param {Uint8Array|number[]} grey samples along the line
 * @param {number} [n] samples used (defaults to the whole array)
 * @returns {RunLine|null} null when the line cannot hold a barcode
 */
export function lineToRuns(grey, n = grey.length) {
  if (n < MIN_RUNS) return null;
  // 1-2-1 smoothing, kept as the four-times sum so no rounding creeps in.
  const s = new Int16Array(n);
  let lo = 1020;
  let hi = 0;
  for (let i = 0; i < n; i++) {
    const v = grey[i > 0 ? i - 1 : 0] + 2 * grey[i] + grey[i < n - 1 ? i + 1 : n - 1];
    s[i] = v;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  if (hi - lo < MIN_LINE_CONTRAST * 4) return null;

  let win = Math.max(31, Math.round(n / 7));
  if (win % 2 === 0) win += 1;
  const half = (win - 1) >> 1;
  const minQ = new Int32Array(n);
  const maxQ = new Int32Array(n);
  let minHead = 0,
    minTail = 0,
    maxHead = 0,
    maxTail = 0;
  let next = 0; // next sample to enter the window

  const w = [];
  let lead = -1;
  let bar = false;
  let edge = 0; // where the current run began, in fractions of a pixel
  let edgeIdx = 0;
  for (let i = 0; i < n; i++) {
    const right = Math.min(n - 1, i + half);
    for (; next <= right; next++) {
      const v = s[next];
      while (minTail > minHead && s[minQ[minTail - 1]] >= v) minTail--;
      minQ[minTail++] = next;
      while (maxTail > maxHead && s[maxQ[maxTail - 1]] <= v) maxTail--;
      maxQ[maxTail++] = next;
    }
    const left = i - half;
    while (minQ[minHead] < left) minHead++;
    while (maxQ[maxHead] < left) maxHead++;
    const dark = s[minQ[minHead]];
    const bright = s[maxQ[maxHead]];
    const d = bright - dark;
    if (d < MIN_LOCAL_CONTRAST * 4) continue;
    const mid = (bright + dark) / 2;
    const band = HYSTERESIS * d;
    const nowBar = s[i] < mid - band ? true : s[i] > mid + band ? false : bar;
    if (nowBar === bar) continue;
    const at = crossing(s, i, edgeIdx, mid, nowBar);
    if (lead < 0)
      lead = at; // first bar: the runs start here
    else w.push(at - edge);
    edge = at;
    edgeIdx = i;
    bar = nowBar;
  }
  if (lead < 0) return null;
  w.push(n - edge);
  if (w.length < MIN_RUNS) return null;
  return { w, lead };
}

/**
 * Where the line crossed `mid` on its way to the colour seen at `i`, to a
 * fraction of a pixel. The colour flips only past the dead band, so the
 * crossing lies at or before `i` (and after the previous flip at `floor`).
 * Fractional edges keep narrow bars of two or three pixels measurable.
 */
function crossing(s, i, floor, mid, toBar) {
  const past = toBar ? (v) => v < mid : (v) => v > mid;
  let j = i;
  while (j - 1 > floor && past(s[j - 1])) j--;
  const a = s[j - 1];
  const b = s[j];
  if (j - 1 < floor || past(a) || a === b) return j;
  return j - 1 + (a - mid) / (a - b);
}

/** The same line read from its other end. */
export function reverseRuns(line) {
  const { w, lead } = line;
  const trailing = w.length % 2 === 0 ? w[w.length - 1] : 0;
  const bars = trailing ? w.slice(0, -1) : w.slice();
  bars.reverse();
  if (lead > 0) bars.push(lead);
  return { w: bars, lead: trailing };
}

/** Space before run `i` (a bar); the line's start counts as a quiet zone. */
export function spaceBefore(line, i) {
  return i === 0 ? Infinity : line.w[i - 1];
}

/** Space at run `j` (after a bar); a space reaching the line's end counts as quiet. */
export function spaceAt(line, j) {
  return j >= line.w.length - 1 ? Infinity : line.w[j];
}
