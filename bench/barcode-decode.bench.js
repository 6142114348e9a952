// Built-in barcode decoder on camera-sized frames (run by hand:
// `node bench/barcode-decode.bench.js`). The baseline is one plain pass over
// the same pixels turning each to grey, the least any reader of the frame
// does; the camera examines a frame every 110 ms without a platform detector.
import { performance } from 'node:perf_hooks';
import { zavDecodeBarcode } from '../app/lib/barcode/decoder.js';
import { render, embed, noise, blur, textStripes, tilt } from '../test/unit/lib/barcode/frames.js';

const W = 1280;
const H = 720;

function greyPass(frame) {
  const d = frame.data;
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum += (77 * d[i] + 150 * d[i + 1] + 29 * d[i + 2]) >> 8;
  return sum;
}

/** Median time of `fn` in ms over `runs` calls, after a warm-up. */
function median(fn, runs = 60) {
  for (let i = 0; i < 10; i++) fn();
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    fn();
    times.push(performance.now() - t0);
  }
  times.sort((a, b) => a - b);
  return times[runs >> 1];
}

const label = async (bcid, text, x, y) =>
  noise(blur(embed(await render({ bcid, text, scale: 4, includetext: true }), W, H, x, y), 1), 20, 1);

const frames = [
  { name: 'EAN-13 in the middle', frame: await label('ean13', '4006381333931', 450, 250) },
  { name: 'Code 128 near the bottom edge', frame: await label('code128', 'ZAV-000123456', 300, 540) },
  { name: 'Code 39 tilted 8°', frame: tilt(await label('code39', 'SKU-7781', 260, 260), 8) },
  { name: 'no barcode: lines of text', frame: textStripes(W, H, 1) },
  {
    name: 'no barcode: blank wall',
    frame: embed({ data: new Uint8ClampedArray(4 * 4).fill(200), width: 2, height: 2 }, W, H, 0, 0, 200),
  },
  {
    name: 'Full HD frame (scaled to 1280)',
    frame: embed(await render({ bcid: 'ean13', text: '4006381333931', scale: 6 }), 1920, 1080, 700, 400),
  },
];

console.log(`built-in decoder, frames of ${W}×${H} unless noted (median of 60 runs)`);
console.log(
  'frame'.padEnd(34),
  'read'.padEnd(16),
  'decode ms'.padStart(10),
  'grey pass ms'.padStart(13),
  'ratio'.padStart(7),
);
for (const { name, frame } of frames) {
  const read = zavDecodeBarcode(frame);
  const t = median(() => zavDecodeBarcode(frame));
  const base = median(() => greyPass(frame));
  console.log(
    name.padEnd(34),
    (read ? read.text : '-').padEnd(16),
    t.toFixed(2).padStart(10),
    base.toFixed(2).padStart(13),
    (t / base).toFixed(2).padStart(7),
  );
}
