// The streamed SHA-256 against Node's, at the block and padding edges, fed
// in uneven pieces of UTF-8 text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { Sha256 } from '../../../app/lib/sha256.js';

test('digests equal node:crypto at every padding edge, however the text is cut', () => {
  for (const n of [0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000]) {
    const text = 'x'.repeat(n) + (n % 2 ? 'é茶' : '');
    for (const cut of [0, 1, 7, 64]) {
      const h = new Sha256();
      h.update(text.slice(0, cut)).update(text.slice(cut));
      assert.equal(h.hex(), createHash('sha256').update(text).digest('hex'), `${n} chars cut at ${cut}`);
    }
  }
});
