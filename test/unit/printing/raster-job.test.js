import { test } from 'node:test';
import assert from 'node:assert/strict';
import { on, EVENTS } from '../../../app/lib/events.js';
import { zavSendRasterJob, zavRasterJobPending, ZAV_BT_TIMEOUT_MS } from '../../../app/printing/raster-job.js';
import { enableMockTimers } from '../../support/node-compat.js';

const toasts = [];
on(EVENTS.notice, (message, kind, ms) => toasts.push([message, kind, ms]));

// A bridge that records what it was sent; the test answers like the host,
// through whatever window.zavBtResult is at that moment.
function fakeBridge() {
  const sent = [];
  return { sent, btPrint: (b64) => sent.push(b64) };
}
const hostAnswers = (ok, message = '') => globalThis.zavBtResult(ok, message);
const tick = () => new Promise((r) => setImmediate(r));

// Settles a promise's state without waiting for it: 'pending', true or false.
async function stateOf(p) {
  const marker = {};
  const v = await Promise.race([p, tick().then(() => marker)]);
  return v === marker ? 'pending' : v;
}

test('the host answer decides the job; a failure is told with the host text', async () => {
  toasts.length = 0;
  const bridge = fakeBridge();
  const ok = zavSendRasterJob(bridge, 'AAA');
  await tick();
  assert.deepEqual(bridge.sent, ['AAA']);
  hostAnswers(true);
  assert.equal(await ok, true);

  const bad = zavSendRasterJob(bridge, 'BBB');
  await tick();
  hostAnswers(false, 'No printer selected');
  assert.equal(await bad, false);
  assert.deepEqual(toasts, [['Bluetooth print failed:\nNo printer selected', 'danger', 7000]]);
  assert.equal(zavRasterJobPending(), false);
});

test('a second receipt waits until the host has answered the first, and each answer ends only its own job', async () => {
  const bridge = fakeBridge();
  const first = zavSendRasterJob(bridge, 'first');
  const second = zavSendRasterJob(bridge, 'second');
  await tick();
  assert.deepEqual(bridge.sent, ['first'], 'the second job is not sent while the first is unanswered');
  hostAnswers(true);
  assert.equal(await first, true);
  assert.equal(await stateOf(second), 'pending', "the first job's answer does not end the second");
  await tick();
  assert.deepEqual(bridge.sent, ['first', 'second']);
  hostAnswers(false, 'Writing to the printer failed');
  assert.equal(await second, false);
});

test('an answer that arrives after its job timed out is ignored', async (t) => {
  enableMockTimers(t.mock.timers, ['setTimeout']);
  toasts.length = 0;
  const bridge = fakeBridge();
  const late = zavSendRasterJob(bridge, 'late');
  await tick();
  t.mock.timers.tick(ZAV_BT_TIMEOUT_MS);
  assert.equal(await late, false);
  assert.deepEqual(
    toasts.map((x) => x[0]),
    ['Bluetooth print failed:\nPrinter did not respond (timed out)'],
  );

  // The printer is still stuck on it: the next receipt is not sent at all.
  const next = zavSendRasterJob(bridge, 'next');
  assert.equal(await next, false);
  assert.deepEqual(bridge.sent, ['late']);

  // The late "true" reaches nobody's outcome, and frees the queue.
  hostAnswers(true);
  assert.equal(zavRasterJobPending(), false);
  const after = zavSendRasterJob(bridge, 'after');
  await tick();
  assert.deepEqual(bridge.sent, ['late', 'after']);
  assert.equal(await stateOf(after), 'pending', 'the late answer did not end the new job');
  hostAnswers(true);
  assert.equal(await after, true);
});

test('a queued receipt that times out before its turn is never sent', async (t) => {
  enableMockTimers(t.mock.timers, ['setTimeout']);
  const bridge = fakeBridge();
  const first = zavSendRasterJob(bridge, 'first', { timeoutMs: 50000 });
  const second = zavSendRasterJob(bridge, 'second', { timeoutMs: 1000 });
  await tick();
  t.mock.timers.tick(1000);
  assert.equal(await second, false);
  hostAnswers(true);
  assert.equal(await first, true);
  await tick();
  assert.deepEqual(bridge.sent, ['first']);
  assert.equal(zavRasterJobPending(), false);
});

test('an answer with no job waiting changes nothing', async () => {
  const bridge = fakeBridge();
  const done = zavSendRasterJob(bridge, 'x');
  await tick();
  hostAnswers(true);
  assert.equal(await done, true);
  assert.doesNotThrow(() => hostAnswers(false, 'stray'));
  assert.equal(zavRasterJobPending(), false);
});

test('a bridge that throws fails the job instead of leaving it waiting', async () => {
  const done = zavSendRasterJob(
    {
      btPrint: () => {
        throw new Error('bridge gone');
      },
    },
    'x',
  );
  assert.equal(await done, false);
  assert.equal(zavRasterJobPending(), false);
});
