// The built-in barcode decoder: reads EAN-13 (UPC-A as EAN-13 with a leading
// 0), EAN-8, Code 128 and Code 39 from one camera frame. It is the only
// decoder where the platform offers no BarcodeDetector (the desktop window),
// so it has no DOM: it takes ImageData-shaped frames and Node tests call it.
import { lineToRuns, reverseRuns } from './runs.js';
import { decodeEan } from './ean.js';
import { decodeCode128 } from './code128.js';
import { decodeCode39 } from './code39.js';

/** Frames are read as if drawn with their longer side at most this long. */
const ZAV_BC_MAX_SIDE = 1280;
/** A single reading is confirmed by another within this time. */
const ZAV_BC_CONFIRM_MS = 900;

const DECODERS = [decodeEan, decodeCode128, decodeCode39];

/**
 * @typedef {{data: Uint8ClampedArray|Uint8Array, width: number, height: number}} Frame
 * RGBA pixels, row by row, like ImageData.
 * @typedef {{text: string, format: 'ean_13'|'ean_8'|'code_128'|'code_39', reads: number}} BarcodeRead
 * `reads`: how many scanlines of the frame gave this code.
 */

/** Size to draw a camera frame at for the decoder: the longer side at most ZAV_BC_MAX_SIDE. */
export function zavBcFrameSize(width, height) {
  const scale = Math.min(1, ZAV_BC_MAX_SIDE / Math.max(width, height, 1));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

/** Frames smaller than this on their longer side are read enlarged… */
const UPSCALE_BELOW = 640;
/** …by a whole factor up to this. */
const UPSCALE_MAX = 4;

/** Size a frame is read at: large frames shrunk as zavBcFrameSize says, small ones enlarged by a whole factor. */
function readSize(width, height) {
  const longer = Math.max(width, height);
  if (longer >= UPSCALE_BELOW) return zavBcFrameSize(width, height);
  const k = Math.max(1, Math.min(UPSCALE_MAX, Math.floor(ZAV_BC_MAX_SIDE / longer)));
  return { width: width * k, height: height * k };
}

/** Grey of one pixel; a transparent pixel reads as white paper (rendered labels often have no background). */
function grey(d, i) {
  const g = (77 * d[i] + 150 * d[i + 1] + 29 * d[i + 2]) >> 8;
  const a = d[i + 3];
  return a === 255 ? g : ((g * a + 255 * (255 - a)) / 255) | 0;
}

/**
 * How each scanline is sampled, tried in turn until one reads: how many
 * source rows (or columns) are averaged into it, and how much it is
 * sharpened. The first pass keeps tilted labels crisp; the second calms
 * sensor noise over a wider band and brings back the narrow bars of a label
 * out of focus.
 */
const PASSES = [
  { band: 3, sharpen: 0 },
  { band: 9, sharpen: 1.5 },
];

/**
 * Grey values along a row (`horizontal`) or a column of the scaled frame,
 * into `out`. The `band` source lines around the line's position are
 * averaged into `src` first; that is then resampled to the scaled length
 * (shrinking averages the source pixels each sample covers).
 * @returns {number} samples written
 */
function sampleLine(frame, size, horizontal, pos, { band, sharpen }, src, out) {
  const { data, width } = frame;
  const len = horizontal ? size.width : size.height;
  const srcLen = horizontal ? frame.width : frame.height;
  const srcAcross = horizontal ? frame.height : frame.width;
  const centre = Math.min(srcAcross - 1, Math.floor((pos * srcAcross) / (horizontal ? size.height : size.width)));
  const first = Math.max(0, centre - (band >> 1));
  const last = Math.min(srcAcross - 1, centre + (band >> 1));
  const along = horizontal ? 4 : width * 4;
  const across = horizontal ? width * 4 : 4;
  src.fill(0, 0, srcLen);
  for (let a = first; a <= last; a++) {
    for (let j = 0, i = a * across; j < srcLen; j++, i += along) src[j] += grey(data, i);
  }
  const lines = last - first + 1;
  if (sharpen) {
    // x' = x + k·(2x − left − right), clamped to the grey range.
    let prev = src[0];
    for (let j = 0; j < srcLen; j++) {
      const cur = src[j];
      const nextV = j + 1 < srcLen ? src[j + 1] : cur;
      src[j] = Math.min(255 * lines, Math.max(0, (1 + 2 * sharpen) * cur - sharpen * (prev + nextV)));
      prev = cur;
    }
  }
  if (len > srcLen) {
    // Small frames are read enlarged (linear between source pixels), so bars
    // of one or two pixels survive the smoothing.
    for (let k = 0; k < len; k++) {
      const x = Math.max(0, ((k + 0.5) * srcLen) / len - 0.5);
      const x0 = Math.min(srcLen - 1, Math.floor(x));
      const x1 = Math.min(srcLen - 1, x0 + 1);
      const f = x - x0;
      out[k] = Math.round((src[x0] * (1 - f) + src[x1] * f) / lines);
    }
    return len;
  }
  for (let k = 0; k < len; k++) {
    const from = Math.floor((k * srcLen) / len);
    const to = Math.max(from + 1, Math.floor(((k + 1) * srcLen) / len));
    let sum = 0;
    for (let j = from; j < to; j++) sum += src[j];
    out[k] = Math.floor(sum / ((to - from) * lines));
  }
  return len;
}

/** Scanlines: rows from 12 % of the height every 5 %, then columns from 12 % every 6 %, below 90 %. */
function scanlines(size) {
  const lines = [];
  for (let p = 12; p < 90; p += 5) lines.push({ horizontal: true, pos: Math.floor((size.height * p) / 100) });
  for (let p = 12; p < 90; p += 6) lines.push({ horizontal: false, pos: Math.floor((size.width * p) / 100) });
  return lines;
}

/** First code on one scanline: each symbology forwards, then each backwards. */
function readLine(runs) {
  for (const decode of DECODERS) {
    const found = decode(runs);
    if (found) return found;
  }
  const back = reverseRuns(runs);
  for (const decode of DECODERS) {
    const found = decode(back);
    if (found) return found;
  }
  return null;
}

/**
 * Decodes the first barcode of a frame.
 * Stops at the first code read on two scanlines (enough to accept it);
 * otherwise reports the first code read, with `reads` 1.
 * @param {Frame} frame
 * @returns {BarcodeRead|null}
 */
export function zavDecodeBarcode(frame) {
  if (!frame || !frame.data || !(frame.width > 0) || !(frame.height > 0)) return null;
  if (frame.data.length < frame.width * frame.height * 4) return null;
  const size = readSize(frame.width, frame.height);
  const src = new Float64Array(Math.max(frame.width, frame.height));
  const buf = new Uint8Array(Math.max(size.width, size.height));
  let first = null;
  const seen = new Set();
  for (const { horizontal, pos } of scanlines(size)) {
    let found = null;
    for (const pass of PASSES) {
      const n = sampleLine(frame, size, horizontal, pos, pass, src, buf);
      const runs = lineToRuns(buf, n);
      if (!runs) break; // too flat to hold a barcode however it is sampled
      found = readLine(runs);
      if (found) break;
    }
    if (!found) continue;
    const key = found.format + ' ' + found.text;
    if (seen.has(key)) return { ...found, reads: 2 };
    seen.add(key);
    if (!first) first = { ...found, reads: 1 };
  }
  return first;
}

/**
 * Decides which readings of the built-in decoder to believe: one read on two
 * scanlines of a frame, or read again within ZAV_BC_CONFIRM_MS of its
 * previous reading. Times are passed in (ms), so it needs no clock.
 * @returns {(read: BarcodeRead|null, now: number) => boolean}
 */
export function zavBcConfirmer(windowMs = ZAV_BC_CONFIRM_MS) {
  const seen = new Map(); // text -> time of its last reading
  return function confirm(read, now) {
    if (!read) return false;
    for (const [text, at] of seen) if (now - at > windowMs) seen.delete(text);
    const prev = seen.get(read.text);
    seen.set(read.text, now);
    return read.reads >= 2 || (prev !== undefined && now - prev <= windowMs);
  };
}
