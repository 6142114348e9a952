// Test frames for the barcode decoder: barcodes rendered by bwip-js, and the
// seeded damage a camera picture suffers (noise, blur, uneven light, angle).
import bwipjs from 'bwip-js';
import { PNG } from 'pngjs';

/** Deterministic random numbers in [0, 1) (mulberry32). */
export function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** An opaque frame of one grey value. */
export function blank(width, height, value = 255) {
  const data = new Uint8ClampedArray(width * height * 4).fill(value);
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return { data, width, height };
}

/** Builds a frame from a grey value per pixel. */
export function fromGrey(width, height, greyAt) {
  const f = blank(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const v = greyAt(x, y);
      f.data[i] = f.data[i + 1] = f.data[i + 2] = v;
    }
  }
  return f;
}

/** A barcode exactly as bwip-js draws it: black bars, the background transparent. */
export async function renderRaw(options) {
  const png = PNG.sync.read(await bwipjs.toBuffer({ scale: 3, height: 12, ...options }));
  return { data: new Uint8ClampedArray(png.data), width: png.width, height: png.height };
}

/** A barcode printed on white: an opaque frame. */
export async function render(options) {
  const png = await renderRaw(options);
  const d = png.data;
  for (let i = 0; i < d.length; i += 4) {
    const a = d[i + 3] / 255;
    for (let c = 0; c < 3; c++) d[i + c] = Math.round(d[i + c] * a + 255 * (1 - a));
    d[i + 3] = 255;
  }
  return png;
}

/** A new frame whose pixel (x, y) is the source's pixel `from(x, y)`. */
function remap(src, width, height, from) {
  const out = blank(width, height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const [sx, sy] = from(x, y);
      const s = (sy * src.width + sx) * 4;
      out.data.set(src.data.subarray(s, s + 4), (y * width + x) * 4);
    }
  }
  return out;
}

export const mirror = (f) => remap(f, f.width, f.height, (x, y) => [f.width - 1 - x, y]);
export const rotate180 = (f) => remap(f, f.width, f.height, (x, y) => [f.width - 1 - x, f.height - 1 - y]);
/** Quarter turn clockwise: bars become horizontal, so only the column scanlines cross them. */
export const rotate90 = (f) => remap(f, f.height, f.width, (x, y) => [y, f.height - 1 - x]);

/** Places `f` at (x, y) on a larger grey background. */
export function embed(f, width, height, x, y, background = 235) {
  const out = blank(width, height, background);
  for (let row = 0; row < f.height; row++) {
    out.data.set(f.data.subarray(row * f.width * 4, (row + 1) * f.width * 4), ((y + row) * width + x) * 4);
  }
  return out;
}

/** Paints a dark rectangle (clutter near the label). */
export function darkBox(f, x, y, w, h, value = 30) {
  for (let row = y; row < y + h; row++) {
    for (let col = x; col < x + w; col++) {
      const i = (row * f.width + col) * 4;
      f.data[i] = f.data[i + 1] = f.data[i + 2] = value;
    }
  }
  return f;
}

/** Box blur of the given radius, horizontally then vertically. */
export function blur(f, radius) {
  const pass = (src, horizontal) => {
    const out = blank(src.width, src.height);
    const len = horizontal ? src.width : src.height;
    for (let y = 0; y < src.height; y++) {
      for (let x = 0; x < src.width; x++) {
        const k = horizontal ? x : y;
        const sum = [0, 0, 0];
        let n = 0;
        for (let j = Math.max(0, k - radius); j <= Math.min(len - 1, k + radius); j++) {
          const i = horizontal ? (y * src.width + j) * 4 : (j * src.width + x) * 4;
          for (let c = 0; c < 3; c++) sum[c] += src.data[i + c];
          n++;
        }
        const o = (y * src.width + x) * 4;
        for (let c = 0; c < 3; c++) out.data[o + c] = Math.round(sum[c] / n);
      }
    }
    return out;
  };
  return pass(pass(f, true), false);
}

/** Adds seeded noise of up to ± `amount` to every channel. */
export function noise(f, amount, seed) {
  const rnd = seeded(seed);
  const out = { ...f, data: new Uint8ClampedArray(f.data) };
  for (let i = 0; i < out.data.length; i += 4) {
    const n = Math.round((rnd() * 2 - 1) * amount);
    for (let c = 0; c < 3; c++) out.data[i + c] += n;
  }
  return out;
}

/** Light falling off from left to right: the right edge keeps `dim` of its brightness. */
export function shade(f, dim) {
  const out = { ...f, data: new Uint8ClampedArray(f.data) };
  for (let y = 0; y < f.height; y++) {
    for (let x = 0; x < f.width; x++) {
      const k = 1 - (1 - dim) * (x / (f.width - 1));
      const i = (y * f.width + x) * 4;
      for (let c = 0; c < 3; c++) out.data[i + c] = f.data[i + c] * k;
    }
  }
  return out;
}

/** Lines of "text": dark strokes of word-like widths, as on a printed label. */
export function textStripes(width, height, seed) {
  const rnd = seeded(seed);
  const f = blank(width, height);
  for (let top = 10; top + 14 < height; top += 24) {
    for (let x = 8 + Math.floor(rnd() * 20); x < width - 10; ) {
      const stroke = 1 + Math.floor(rnd() * 4);
      const gap = 1 + Math.floor(rnd() * (rnd() < 0.15 ? 14 : 5));
      const h = 8 + Math.floor(rnd() * 7);
      darkBox(f, x, top + 14 - h, Math.min(stroke, width - x), h, 20 + Math.floor(rnd() * 40));
      x += stroke + gap;
    }
  }
  return f;
}

/** Vertical stripes of random widths across the whole frame, like a fence or a ruled page. */
export function randomBars(width, height, seed) {
  const rnd = seeded(seed);
  const cols = new Uint8Array(width);
  for (let x = 0, dark = false; x < width; dark = !dark) {
    const run = 1 + Math.floor(rnd() * 12);
    cols.fill(dark ? 20 : 240, x, x + run);
    x += run;
  }
  return fromGrey(width, height, (x) => cols[x]);
}

/** Replaces columns [x0, x1) of `f` with those of `g` (same size). */
export function splice(f, g, x0, x1) {
  const out = { ...f, data: new Uint8ClampedArray(f.data) };
  for (let y = 0; y < f.height; y++) {
    const a = (y * f.width + x0) * 4;
    out.data.set(g.data.subarray(a, a + (x1 - x0) * 4), a);
  }
  return out;
}

/** Turns the frame by `degrees` about its centre (bilinear), on a white background. */
export function tilt(f, degrees) {
  const r = (degrees * Math.PI) / 180;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const out = blank(f.width, f.height);
  const cx = f.width / 2;
  const cy = f.height / 2;
  for (let y = 0; y < f.height; y++) {
    for (let x = 0; x < f.width; x++) {
      const sx = cos * (x - cx) + sin * (y - cy) + cx;
      const sy = -sin * (x - cx) + cos * (y - cy) + cy;
      const x0 = Math.floor(sx);
      const y0 = Math.floor(sy);
      if (x0 < 0 || y0 < 0 || x0 + 1 >= f.width || y0 + 1 >= f.height) continue;
      const fx = sx - x0;
      const fy = sy - y0;
      const o = (y * f.width + x) * 4;
      for (let c = 0; c < 3; c++) {
        const p = (yy, xx) => f.data[(yy * f.width + xx) * 4 + c];
        out.data[o + c] =
          (p(y0, x0) * (1 - fx) + p(y0, x0 + 1) * fx) * (1 - fy) +
          (p(y0 + 1, x0) * (1 - fx) + p(y0 + 1, x0 + 1) * fx) * fy;
      }
    }
  }
  return out;
}
