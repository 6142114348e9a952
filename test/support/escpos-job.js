// Reading back what a thermal printer received.
import assert from 'node:assert/strict';

/** The parts of an ESC/POS raster job; throws on anything else. */
export function parseJob(job) {
  assert.deepEqual([...job.subarray(0, 2)], [27, 64], 'starts with ESC @');
  const bands = [];
  let p = 2;
  while (job[p] === 29 && job[p + 1] === 118) {
    assert.deepEqual([...job.subarray(p + 2, p + 4)], [48, 0], 'GS v 0 mode 0');
    const bytesPerLine = job[p + 4] | (job[p + 5] << 8);
    const lines = job[p + 6] | (job[p + 7] << 8);
    p += 8;
    bands.push({ bytesPerLine, lines, data: job.subarray(p, p + bytesPerLine * lines) });
    p += bytesPerLine * lines;
  }
  assert.deepEqual([...job.subarray(p)], [27, 100, 4, 29, 86, 66, 0], 'ends with feed and cut');
  return bands;
}
