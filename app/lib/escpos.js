// ESC/POS raster jobs for receipt printers: page pixels in, printer bytes out.
// No DOM here, so the encoder is tested under Node on fixed images.

/** A pixel is printed black when its luminance is below this. */
const ZAV_BT_THRESHOLD = 170;
/** Raster lines per GS v 0 block; taller blocks overrun small printer buffers. */
const ZAV_BT_BAND_LINES = 200;
/** Bytes per slice when building the binary string for btoa. */
const ZAV_BT_B64_SLICE = 8192;

const GEOMETRY = {
  'Thermal-58': { dots: 384, layoutWidth: 300 },
  'Thermal-80': { dots: 576, layoutWidth: 420 },
};

/**
 * Raster geometry of a paper size: dots per line W, layout width LW in CSS
 * pixels and bytes per line; null for paper that is not a receipt roll.
 * @returns {{dots:number, layoutWidth:number, bytesPerLine:number}|null}
 */
export function zavRasterGeometry(paperSize) {
  const g = GEOMETRY[paperSize];
  return g ? { ...g, bytesPerLine: g.dots / 8 } : null;
}

/**
 * Packs RGBA pixels (canvas ImageData layout) into 1-bit raster lines:
 * ceil(width / 8) bytes per line, bit 7 the leftmost dot, a set bit black.
 * Transparent pixels count as the white paper behind them.
 * @param {Uint8Array|Uint8ClampedArray} rgba
 */
export function packRaster(rgba, width, height, threshold = ZAV_BT_THRESHOLD) {
  if (!(width > 0) || !(height >= 0) || rgba.length < width * height * 4) {
    throw new RangeError('pixel data does not match the image size');
  }
  const bytesPerLine = Math.ceil(width / 8);
  const out = new Uint8Array(bytesPerLine * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const a = rgba[i + 3] / 255;
      // Composite over white so a cleared canvas stays blank paper.
      const r = rgba[i] * a + 255 * (1 - a);
      const g = rgba[i + 1] * a + 255 * (1 - a);
      const b = rgba[i + 2] * a + 255 * (1 - a);
      if (0.299 * r + 0.587 * g + 0.114 * b < threshold) {
        out[y * bytesPerLine + (x >> 3)] |= 0x80 >> (x & 7);
      }
    }
  }
  return out;
}

/**
 * The whole printer job for packed raster lines: initialise, one GS v 0
 * block per band of at most 200 lines, feed four lines, feed and cut.
 * @param {Uint8Array} raster lines of `bytesPerLine` bytes each
 */
export function buildEscPosJob(raster, bytesPerLine, height, bandLines = ZAV_BT_BAND_LINES) {
  if (raster.length !== bytesPerLine * height) throw new RangeError('raster does not match its size');
  const bands = Math.ceil(height / bandLines);
  const out = new Uint8Array(2 + bands * 8 + raster.length + 3 + 4);
  let p = 0;
  out[p++] = 27;
  out[p++] = 64; // ESC @
  for (let top = 0; top < height; top += bandLines) {
    const lines = Math.min(bandLines, height - top);
    out.set([29, 118, 48, 0, bytesPerLine & 255, bytesPerLine >> 8, lines & 255, lines >> 8], p);
    p += 8;
    out.set(raster.subarray(top * bytesPerLine, (top + lines) * bytesPerLine), p);
    p += lines * bytesPerLine;
  }
  out.set([27, 100, 4], p);
  p += 3; // ESC d 4
  out.set([29, 86, 66, 0], p); // GS V 66 0
  return out;
}

/** Pixels straight to the job bytes. */
export function encodeEscPosImage(rgba, width, height, threshold = ZAV_BT_THRESHOLD) {
  return buildEscPosJob(packRaster(rgba, width, height, threshold), Math.ceil(width / 8), height);
}

/** Standard base64 of bytes, built in slices so no call gets too many arguments. */
export function bytesToBase64(bytes, slice = ZAV_BT_B64_SLICE) {
  let bin = '';
  for (let i = 0; i < bytes.length; i += slice) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + slice));
  }
  return btoa(bin);
}
