import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  packRaster,
  buildEscPosJob,
  encodeEscPosImage,
  bytesToBase64,
  zavRasterGeometry,
} from '../../../app/lib/escpos.js';

// An RGBA image from rows of characters: '#' black, '.' white, 'g' a grey
// of the given level, ' ' fully transparent.
function image(rows, grey = 169) {
  const width = rows[0].length;
  const px = new Uint8Array(width * rows.length * 4);
  rows.forEach((row, y) =>
    [...row].forEach((c, x) => {
      const v = c === '#' ? 0 : c === 'g' ? grey : 255;
      px.set([v, v, v, c === ' ' ? 0 : 255], (y * width + x) * 4);
    }),
  );
  return { px, width, height: rows.length };
}

describe('packing pixels into raster lines', () => {
  test('bit order, row width and threshold', () => {
    const cases = [
      // name, rows, grey level, expected bytes
      ['leftmost dot is bit 7', ['#.......'], 0, [0x80]],
      ['rightmost dot is bit 0', ['.......#'], 0, [0x01]],
      ['two bytes per 16-dot line', ['#......##......#'], 0, [0x81, 0x81]],
      ['a short last byte is padded with white', ['##########'], 0, [0xff, 0xc0]],
      ['each line starts on its own byte', ['#.........', '.........#'], 0, [0x80, 0x00, 0x00, 0x40]],
      ['luminance 169 is black', ['g'], 169, [0x80]],
      ['luminance 170 is white', ['g'], 170, [0x00]],
      ['transparent pixels are paper', [' #'], 0, [0x40]],
    ];
    for (const [name, rows, grey, bytes] of cases) {
      const { px, width, height } = image(rows, grey);
      assert.deepEqual([...packRaster(px, width, height)], bytes, name);
    }
  });

  test('luminance weights red, green and blue as 0.299, 0.587, 0.114', () => {
    // Pure green at 255 has luminance 149.7 (black); pure red 76.2; pure blue 29.1;
    // red+blue 105.3; yellow (red+green) 226 (white).
    const colours = [
      [0, 255, 0],
      [255, 0, 0],
      [0, 0, 255],
      [255, 0, 255],
      [255, 255, 0],
      [200, 200, 200],
    ];
    const px = new Uint8Array(colours.length * 4);
    colours.forEach((c, i) => px.set([...c, 255], i * 4));
    assert.deepEqual([...packRaster(px, 6, 1)], [0b11110000]);
  });

  test('pixel data shorter than the size is refused', () => {
    assert.throws(() => packRaster(new Uint8Array(8), 4, 1), RangeError);
  });
});

describe('the printer job', () => {
  const header = (bytesPerLine, lines) => [
    29,
    118,
    48,
    0,
    bytesPerLine & 255,
    bytesPerLine >> 8,
    lines & 255,
    lines >> 8,
  ];

  test('initialise, one GS v 0 block, feed and cut, in that order', () => {
    const { px, width, height } = image(['#.......', '.#......']);
    const job = encodeEscPosImage(px, width, height);
    assert.deepEqual([...job], [27, 64, ...header(1, 2), 0x80, 0x40, 27, 100, 4, 29, 86, 66, 0]);
  });

  test('tall receipts are split into bands of at most 200 lines', () => {
    const cases = [
      [1000, [200, 200, 200, 200, 200]],
      [450, [200, 200, 50]],
      [200, [200]],
      [1, [1]],
    ];
    for (const [height, bands] of cases) {
      const bytesPerLine = 72;
      const raster = new Uint8Array(bytesPerLine * height).map((_, i) => (i * 7) & 255);
      const job = buildEscPosJob(raster, bytesPerLine, height);
      assert.equal(job.length, 2 + bands.length * 8 + raster.length + 7, `size for ${height} lines`);
      let p = 2;
      let line = 0;
      for (const lines of bands) {
        assert.deepEqual([...job.subarray(p, p + 8)], header(72, lines), `band header at line ${line}`);
        p += 8;
        assert.deepEqual(job.subarray(p, p + lines * 72), raster.subarray(line * 72, (line + lines) * 72));
        p += lines * 72;
        line += lines;
      }
      assert.deepEqual([...job.subarray(p)], [27, 100, 4, 29, 86, 66, 0]);
    }
  });

  test('width and height above 255 are written low byte first', () => {
    const job = buildEscPosJob(new Uint8Array(300 * 150), 300, 150);
    assert.deepEqual([...job.subarray(2, 10)], [29, 118, 48, 0, 44, 1, 150, 0]);
  });

  test('a raster that does not match its size is refused', () => {
    assert.throws(() => buildEscPosJob(new Uint8Array(10), 72, 1), RangeError);
  });
});

test('receipt geometry by paper size', () => {
  assert.deepEqual(zavRasterGeometry('Thermal-58'), { dots: 384, layoutWidth: 300, bytesPerLine: 48 });
  assert.deepEqual(zavRasterGeometry('Thermal-80'), { dots: 576, layoutWidth: 420, bytesPerLine: 72 });
  for (const paper of ['A4', 'Letter', 'Custom', '', undefined])
    assert.equal(zavRasterGeometry(paper), null, String(paper));
});

test('base64 across slice boundaries equals a one-piece encoding', () => {
  const bytes = new Uint8Array(20000).map((_, i) => (i * 31 + 7) & 255);
  const expected = Buffer.from(bytes).toString('base64');
  assert.equal(bytesToBase64(bytes), expected);
  assert.equal(bytesToBase64(bytes, 7), expected); // slices not a multiple of 3
  assert.equal(bytesToBase64(new Uint8Array(0)), '');
});
