import { test } from 'node:test';
import assert from 'node:assert/strict';
import { zavDecodeBarcode, zavBcConfirmer, zavBcFrameSize } from '../../../../app/lib/barcode/decoder.js';
import {
  render,
  renderRaw,
  mirror,
  rotate180,
  rotate90,
  embed,
  darkBox,
  blur,
  noise,
  shade,
  blank,
  fromGrey,
  textStripes,
  randomBars,
  seeded,
  splice,
  tilt,
} from './frames.js';

/** EAN check digit of the digits so far (weights 3 and 1 from the right). */
const withCheck = (body) => {
  let sum = 0;
  [...body].reverse().forEach((d, k) => {
    sum += Number(d) * (k % 2 === 0 ? 3 : 1);
  });
  return body + ((10 - (sum % 10)) % 10);
};

const SYMBOLS = [
  { name: 'EAN-13', bcid: 'ean13', text: '4006381333931', read: '4006381333931', format: 'ean_13' },
  { name: 'UPC-A', bcid: 'upca', text: '036000291452', read: '0036000291452', format: 'ean_13' },
  { name: 'EAN-8', bcid: 'ean8', text: '96385074', read: '96385074', format: 'ean_8' },
  { name: 'Code 128 (set B)', bcid: 'code128', text: 'Zav-Pos 42', read: 'Zav-Pos 42', format: 'code_128' },
  { name: 'Code 128 (set C)', bcid: 'code128', text: '20260131001', read: '20260131001', format: 'code_128' },
  { name: 'Code 39', bcid: 'code39', text: 'SKU-7781', read: 'SKU-7781', format: 'code_39' },
];

// What happens to a label between the printer and the camera.
const VIEWS = [
  { name: 'as printed', make: (f) => f },
  {
    name: 'straight from the PNG (transparent background)',
    make: (_, sym) => renderRaw({ bcid: sym.bcid, text: sym.text, includetext: true }),
  },
  { name: 'mirrored (read backwards)', make: mirror },
  { name: 'upside down (rotated 180°)', make: rotate180 },
  { name: 'turned 90° (column scanlines)', make: rotate90 },
  { name: 'blurred and noisy', make: (f) => noise(blur(f, 1), 45, 7) },
  { name: 'out of focus (5 px blur on 3 px modules)', make: (f) => blur(f, 2) },
  {
    name: 'small, blurred and noisy (3 px blur on 2 px modules)',
    make: async (_, sym) =>
      noise(blur(await render({ bcid: sym.bcid, text: sym.text, scale: 2, includetext: true }), 1), 25, 3),
  },
  { name: 'tilted 8°', make: (f) => tilt(embed(f, f.width + 80, f.height + 120, 40, 60), 8) },
  { name: 'upside down, blurred, noisy, unevenly lit', make: (f) => noise(shade(blur(rotate180(f), 1), 0.55), 35, 11) },
  {
    name: 'inside a larger frame with clutter',
    make: (f) => darkBox(embed(f, f.width + 260, f.height + 180, 150, 90), 10, 40, 40, f.height + 100),
  },
  {
    name: 'low resolution: one pixel per module',
    make: (_, sym) => renderRaw({ bcid: sym.bcid, text: sym.text, scale: 1, includetext: true }),
  },
  {
    name: 'in a 1920×1080 frame (read scaled down to 1280)',
    make: async (_, sym) => embed(await render({ bcid: sym.bcid, text: sym.text, scale: 5 }), 1920, 1080, 500, 400),
  },
];

for (const sym of SYMBOLS) {
  test(`reads ${sym.name} in every view`, async (t) => {
    const printed = await render({ bcid: sym.bcid, text: sym.text, includetext: true });
    for (const view of VIEWS) {
      await t.test(view.name, async () => {
        const frame = await view.make(printed, sym);
        const read = zavDecodeBarcode(frame);
        assert.ok(read, 'no code read');
        assert.equal(read.text, sym.read);
        assert.equal(read.format, sym.format);
        assert.equal(read.reads, 2, 'a clear label is read on more than one scanline');
      });
    }
  });
}

test('reads every symbol of each table', async (t) => {
  const ascii = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String.fromCharCode(from + i)).join('');
  const cases = [
    // Each leading digit selects another parity pattern of the left half.
    ...['0', '1', '2', '3', '4', '5', '6', '7', '8', '9'].map((lead, k) => {
      const code = withCheck(lead + '0123456789'.slice(k) + '9876543210'.slice(0, 11 - (10 - k)));
      return { bcid: 'ean13', text: code, read: code };
    }),
    { bcid: 'ean8', text: withCheck('1234567'), read: withCheck('1234567') },
    { bcid: 'ean8', text: withCheck('8901234'), read: withCheck('8901234') },
    { bcid: 'code128', text: ascii(32, 63), read: ascii(32, 63) },
    { bcid: 'code128', text: ascii(64, 94), read: ascii(64, 94) },
    { bcid: 'code128', text: ascii(95, 126), read: ascii(95, 126) },
    // Control characters come from set A; the shift and code-set switches mix sets.
    { bcid: 'code128', text: 'TAB^009X^001^031^027Y', parse: true, read: 'TAB\tX\x01\x1f\x1bY' },
    { bcid: 'code128', text: 'aB^009c^009d', parse: true, read: 'aB\tc\td' },
    { bcid: 'code128', text: 'AB12345678cd', read: 'AB12345678cd' },
    { bcid: 'code128', text: '00112233445566778899', read: '00112233445566778899' },
    { bcid: 'code128', text: '1234567X', read: '1234567X' },
    { bcid: 'code39', text: '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', read: '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ' },
    { bcid: 'code39', text: '-. $/+%', read: '-. $/+%' },
    { bcid: 'code39', text: 'A', read: 'A' },
  ];
  for (const c of cases) {
    await t.test(`${c.bcid} ${JSON.stringify(c.text)}`, async () => {
      const frame = embed(await render({ bcid: c.bcid, text: c.text, parse: c.parse, scale: 2 }), 1280, 300, 20, 80);
      assert.equal(zavDecodeBarcode(frame)?.text, c.read);
    });
  }
});

test('reads nothing where there is no barcode', async (t) => {
  const rnd = seeded(3);
  const cases = [
    { name: 'white frame', frame: blank(640, 480) },
    { name: 'black frame', frame: blank(640, 480, 0) },
    { name: 'faint grey gradient', frame: fromGrey(640, 480, (x) => 120 + Math.floor(x / 24)) },
    { name: 'random noise', frame: fromGrey(640, 480, () => Math.floor(rnd() * 256)) },
    {
      name: 'blurred random noise',
      frame: blur(
        fromGrey(640, 480, () => Math.floor(rnd() * 256)),
        2,
      ),
    },
    ...[1, 2, 3, 4].map((seed) => ({ name: `lines of text (seed ${seed})`, frame: textStripes(900, 500, seed) })),
    ...[5, 6, 7, 8].map((seed) => ({ name: `random stripes (seed ${seed})`, frame: randomBars(1000, 300, seed) })),
    ...[9, 10].map((seed) => ({
      name: `random stripes, blurred (seed ${seed})`,
      frame: blur(randomBars(1000, 300, seed), 1),
    })),
  ];
  for (const c of cases) {
    await t.test(c.name, () => assert.equal(zavDecodeBarcode(c.frame), null));
  }
});

test('refuses labels that fail their own checks', async (t) => {
  // Splicing one symbol from another label keeps every pattern valid but breaks the check.
  const scale = 3;
  const ean = await render({ bcid: 'ean13', text: '4006381333931', scale });
  const other = await render({ bcid: 'ean13', text: '4006381334938', scale });
  // The right half starts at module 50; its third digit is the one that differs.
  const digitAt = (3 + 42 + 5 + 7 * 2) * scale;
  const c128 = await render({ bcid: 'code128', text: 'ABCDEF', scale });
  const c128b = await render({ bcid: 'code128', text: 'ABCDEG', scale });
  const c128sym = (11 + 11 * 5) * scale; // start, then five symbols
  const cut = await render({ bcid: 'code39', text: 'CUT39', scale });
  const cases = [
    { name: 'EAN-13 with a wrong check digit', frame: splice(ean, other, digitAt, digitAt + 7 * scale) },
    { name: 'Code 128 with a wrong checksum', frame: splice(c128, c128b, c128sym, c128sym + 11 * scale) },
    {
      name: 'Code 39 without its stop character',
      frame: splice(cut, blank(cut.width, cut.height), cut.width - 13 * scale, cut.width),
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () =>
      assert.equal(zavDecodeBarcode(embed(c.frame, c.frame.width + 200, c.frame.height + 100, 100, 50)), null),
    );
  }
  await t.test('the unspliced labels do read', () => {
    assert.equal(zavDecodeBarcode(embed(ean, ean.width + 200, ean.height + 100, 100, 50))?.text, '4006381333931');
    assert.equal(zavDecodeBarcode(embed(c128, c128.width + 200, c128.height + 100, 100, 50))?.text, 'ABCDEF');
  });
});

test('frames that are not images read as nothing', () => {
  for (const frame of [
    null,
    undefined,
    {},
    { data: new Uint8ClampedArray(10), width: 10, height: 10 },
    { data: new Uint8ClampedArray(0), width: 0, height: 0 },
  ]) {
    assert.equal(zavDecodeBarcode(frame), null);
  }
});

test('frame size keeps the longer side at most 1280', () => {
  assert.deepEqual(zavBcFrameSize(1920, 1080), { width: 1280, height: 720 });
  assert.deepEqual(zavBcFrameSize(720, 2560), { width: 360, height: 1280 });
  assert.deepEqual(zavBcFrameSize(640, 480), { width: 640, height: 480 });
});

test('a single reading needs a second one within 900 ms', () => {
  const once = (text) => ({ text, format: 'ean_13', reads: 1 });
  const cases = [
    { name: 'read on two scanlines at once', steps: [[{ text: 'A', format: 'ean_13', reads: 2 }, 0, true]] },
    {
      name: 'read once, then again 900 ms later',
      steps: [
        [once('A'), 0, false],
        [once('A'), 900, true],
      ],
    },
    {
      name: 'read once, then again 901 ms later',
      steps: [
        [once('A'), 0, false],
        [once('A'), 901, false],
      ],
    },
    {
      name: 'the late reading starts a new window',
      steps: [
        [once('A'), 0, false],
        [once('A'), 1000, false],
        [once('A'), 1500, true],
      ],
    },
    {
      name: 'another code does not confirm',
      steps: [
        [once('A'), 0, false],
        [once('B'), 100, false],
        [once('A'), 200, true],
      ],
    },
    { name: 'nothing read', steps: [[null, 0, false]] },
  ];
  for (const c of cases) {
    const confirm = zavBcConfirmer();
    c.steps.forEach(([read, at, want], k) => assert.equal(confirm(read, at), want, `${c.name}, step ${k + 1}`));
  }
});
