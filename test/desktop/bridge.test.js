// The page's ZAVStorage in the real window under Xvfb: the same checks as
// browser mode (test/support/bridge-scenarios.js), on the zavbridge scheme.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop } from '../support/desktop.js';
import {
  ABORTED_EXPORT,
  NAMED_FILES,
  REFUSED,
  RELATIVE_WINDOW_OPEN,
  STREAMED_LIVE_FILE,
} from '../support/bridge-scenarios.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await desk.waitFor('return location.href === "zav://localhost/index.html" && document.readyState === "complete"');
});
after(() => desk?.stop());
const base = () => join(desk.home, 'Documents', 'ZAV_Backup');

test('named files round-trip through the zavbridge scheme', async () => {
  const got = await desk.eval(NAMED_FILES);
  assert.deepEqual([got.put, got.get, got.list, got.replace], [true, true, ['products_0001.json'], 'v2']);
  assert.deepEqual([got.del, got.gone, got.delAgain, got.listAfter], [true, '', true, '[]']);
  for (const r of got.refused) assert.deepEqual(r, REFUSED);
  assert.deepEqual(readdirSync(join(base(), 'ZAV_Recovery')), []);
});

test('a streamed recovery write is what readRecoveryFile returns', async () => {
  const got = await desk.eval(STREAMED_LIVE_FILE);
  assert.deepEqual([got.begin, got.appends, got.end, got.same], [true, Array(6).fill(true), true, true]);
  assert.equal(got.legacy, '{"whole":true}');
  assert.equal(existsSync(join(base(), 'ZAV_Live_Recovery.json.part')), false);
});

test('an aborted export leaves nothing; window.open with a relative URL sends nothing', async () => {
  assert.deepEqual(await desk.eval(ABORTED_EXPORT), [true, true, true, true, false, false]);
  assert.deepEqual(await desk.eval(RELATIVE_WINDOW_OPEN), { results: [null, null, null, null, null], sent: [] });
});
