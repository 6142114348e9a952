// Starting zav-pos.exe again, as the Start-menu entry does, while it runs:
// the second start hands over to the running one, which opens its page in
// the default browser again, and ends quietly; once the first has ended, a
// new start serves again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startWine, WIN_BUILD } from '../support/wine.js';

// The bound only keeps a start that never ends from holding the run.
test(
  'a second start hands over to the running one; after it ends a new start serves',
  { timeout: 90000 },
  async (t) => {
    const wine = await startWine();
    t.after(() => wine.stop());

    const first = await wine.desktop();
    t.after(first.stop);
    assert.deepEqual(await wine.waitForOpened(1), [first.url], 'the first start opens its page');

    const second = await wine.run(join(WIN_BUILD, 'zav-pos.exe'), ['--port', '0']);
    assert.equal(second.code, 0, second.output);
    assert.equal(second.output, '', 'the second start ends quietly');
    assert.deepEqual(await wine.waitForOpened(2), [first.url, first.url], 'the running one opens its own page again');
    assert.match(first.output(), /started again: opening http:\/\/127\.0\.0\.1:\d+\//);

    await first.stop();
    // Until wine has seen it go and let go of what it held.
    await wine.wait();
    const next = await wine.desktop();
    t.after(next.stop);
    assert.deepEqual(await wine.waitForOpened(3), [first.url, first.url, next.url]);
  },
);
